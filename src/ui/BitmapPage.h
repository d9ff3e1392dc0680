// SPDX-License-Identifier: GPL-3.0-or-later
// TBitmapPage: the "Animation bitmap" and "Static bitmap" pages of the main
// window, one class for both. Each page is one row of a table: the slot it
// shows, its controls' names and help contexts, and the tools it has below
// Center (Palette and Generate, or Fewer Colors). The controls are the
// window's own fields, by their names; the page builds and wires them and
// carries their handlers.
#pragma once

#include <string>

#include "rules/drop_rules.h"
#include "rules/page_decisions.h"
#include "slots/bitmap_stuff.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QWidget;

namespace glimmerly {

class TMainForm;
struct TBitmapPageRow;

class TBitmapPage {
public:
    // Builds the page of `role` on `sheet`, whose controls become `window`'s.
    TBitmapPage(TMainForm& window, QWidget* sheet, SlotRole role);
    // Connects the page's controls to their handlers, each inside the
    // window's error guard.
    void Wire();

    SlotRole role() const;
    TBitmapStuff& slot() const;

    // What ShowStuff decided for this page: its labels and buttons, and
    // (once the colour controls are done) its thumbnail.
    void ApplyPage(const SlotPageView& page);
    void ApplyThumbnail(const SlotPageView& page);
    // The colour controls, which are the static page's.
    void ApplyColors(const ColorCheckView& colors);

    void btnChooseClick();
    // What Choose does with the chosen name: the same-file test, reading,
    // the page's refresh; true when the slot now holds the file. Dropping a
    // bitmap on the page and the import route go through it too.
    bool ChooseFile(const std::string& name);
    void btnResizeClick();
    void btnAnimCenterClick();
    void cbStatForegroundClick();
    void btnPaletteClick();
    void btnGenerateClick();
    void btnFewerColorsClick();
    // A file dropped on the page: chosen, or imported.
    void Drop(const DropDecision& decision);

private:
    // Reads `name` into the slot when the whole file is read; else shows
    // why not (with the import's hint when `importHint`) and keeps the slot.
    bool ReadIntoSlot(const std::string& name, bool importHint);

    TMainForm& window_;
    const TBitmapPageRow& row_;
    // The page's own controls, as the window knows them.
    QLabel* nameLabel_ = nullptr;
    QLabel* sizeLabel_ = nullptr;
    QLabel* colorsLabel_ = nullptr;
    QPushButton* detailsButton_ = nullptr;
    QPushButton* resizeButton_ = nullptr;
    QPushButton* centerButton_ = nullptr;
    QCheckBox* foregroundBox_ = nullptr;
    QLabel* thumbnail_ = nullptr;
};

}  // namespace glimmerly
