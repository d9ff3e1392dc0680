// SPDX-License-Identifier: GPL-3.0-or-later
// TBitmapPage: the "Animation bitmap" and "Static bitmap" pages of the main
// window, one class for both. Each page is one row of a table: the slot it
// shows, its controls' names and help contexts, and the tools it has below
// Center (Palette and Generate, or Fewer Colors). The page makes its
// controls on its own sheet and keeps them; the window and the other pages
// ask it for what they need.
#pragma once

#include <string>

#include "rules/drop_rules.h"
#include "rules/page_decisions.h"
#include "slots/bitmap_stuff.h"
#include "ui/page_widgets.h"

class QAction;
class QCheckBox;
class QMenu;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace glimmerly {

class TMainForm;
class TNumberBox;
class TUpDown;
struct TBitmapPageRow;

class TBitmapPage {
public:
    // Builds the page of `role` as a new tab of `tabs`.
    TBitmapPage(TMainForm& window, QTabWidget& tabs, SlotRole role);
    // Connects the page's controls to their handlers, each inside the
    // window's error guard.
    void Wire();

    SlotRole role() const;
    TBitmapStuff& slot() const;

    bool inFront() const { return sheet_.inFront(); }
    void bringToFront() { sheet_.bringToFront(); }
    // The page has come to the front: Enter presses its Choose.
    void cameToFront();

    // What ShowStuff decided for this page: its labels and buttons, and
    // (once the colour controls are done) its thumbnail.
    void ApplyPage(const SlotPageView& page);
    void ApplyThumbnail(const SlotPageView& page);
    // The colour controls, which are the static page's.
    void ApplyColors(const ColorCheckView& colors);
    // Why its size and colour commands are unavailable, on the page's
    // status line and their tooltips.
    void ApplyReasons(const PageReasons& why);

    // Whether this page's bitmap lies in front in the merged logo (its
    // Foreground box); exactly one of the two pages says so.
    bool inForeground() const;
    void setForeground(bool inFront);

    void btnChooseClick();
    // What Choose does with the chosen name: the same-file test, reading,
    // the page's refresh; true when the slot now holds the file. Dropping a
    // bitmap on the page and the import route go through it too.
    bool ChooseFile(const std::string& name);
    void btnResizeClick();
    void btnCenterClick();
    void cbForegroundClick();
    void btnPaletteClick();
    void btnGenerateClick();
    void btnFewerColorsClick();
    // Empties the slot, leaving the page as the window starts it.
    void EmptySlot();
    // A file dropped on the page: chosen, or imported.
    void Drop(const DropDecision& decision);

private:
    // Reads `name` into the slot when the whole file is read; else shows
    // why not (with the import's hint when `importHint`) and keeps the slot.
    bool ReadIntoSlot(const std::string& name, bool importHint);
    TBitmapPage& otherPage() const;
    TBitmapStuff& otherSlot() const;

    TMainForm& window_;
    const TBitmapPageRow& row_;
    TPageSheet sheet_;
    QPushButton* chooseButton_ = nullptr;
    QPushButton* detailsButton_ = nullptr;
    QPushButton* resizeButton_ = nullptr;
    QPushButton* centerButton_ = nullptr;
    // The tools below Center: the animation page's Palette and Generate,
    // the static page's Fewer Colors with its number; null on the other page.
    QPushButton* paletteButton_ = nullptr;
    QPushButton* generateButton_ = nullptr;
    QPushButton* fewerColorsButton_ = nullptr;
    TNumberBox* colorsEdit_ = nullptr;
    TUpDown* colorsUpDown_ = nullptr;
    QCheckBox* foregroundBox_ = nullptr;
    QLabel* nameLabel_ = nullptr;
    QLabel* colorsLabel_ = nullptr;
    QLabel* sizeLabel_ = nullptr;
    QFrame* panel_ = nullptr;
    QLabel* thumbnail_ = nullptr;
    QLabel* statusLine_ = nullptr;
    QMenu* menu_ = nullptr;
    QAction* emptyAction_ = nullptr;
    // The static page's: its bitmap installed as a still screen.
    QAction* waitScreenAction_ = nullptr;
    QAction* shutdownScreenAction_ = nullptr;
};

}  // namespace glimmerly
