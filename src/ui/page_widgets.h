// SPDX-License-Identifier: GPL-3.0-or-later
// What the main window's pages are made of: a sheet among the window's
// tabs, the controls at their pixel positions with their help contexts,
// and what the pages do to them: the labels that must not run under the
// thumbnail panel, the thumbnails.
#pragma once

#include <optional>
#include <string>

#include <QObject>

#include "ui/FormServices.h"
#include "ui/help_context.h"

class QCheckBox;
class QFrame;
class QLabel;
class QPushButton;
class QTabWidget;
class QWidget;

namespace glimmerly {

struct TBitmapStuff;

// A page's sheet among the main window's tabs: added with its caption,
// named, and carrying the page's help context.
class TPageSheet {
public:
    TPageSheet(QTabWidget& tabs, const char* name, const char* caption, THelpContext context);
    QWidget* widget() const { return sheet_; }
    bool inFront() const;
    void bringToFront();

private:
    QTabWidget& tabs_;
    QWidget* sheet_;
};

QPushButton* PageButton(QWidget* page, const char* name, const char* caption, int x, int y, int w, int h,
                        THelpContext context, bool enabled);
QCheckBox* PageCheckBox(QWidget* page, const char* name, const char* caption, int x, int y, int w, int h,
                        THelpContext context, bool checked);
// A label that sizes itself to its text, as the page's name and size labels do.
QLabel* PageLabel(QWidget* page, const char* name, const char* text, int x, int y);
// A 162x102 panel at 240,4 with a lowered bevel and its 160x100 picture at 1,1.
QFrame* ThumbnailPanel(QWidget* page, const char* name, THelpContext context, QLabel*& image, const char* imageName);

// The page's status line: why a command is unavailable, in one line of
// `width` pixels at x, y; the whole text is its tooltip when it is cut.
QLabel* StatusLine(QWidget* page, const char* name, int x, int y, int width);
// Shows `reason` on the status line; nothing empties it.
void SetStatusLine(QLabel* line, const std::optional<std::string>& reason);
// Makes `reason` the tooltip of an unavailable command; nothing: no tooltip.
void SetReasonTip(QWidget* command, const std::optional<std::string>& reason);

// Connects `signal` of `sender` to `handler`, which runs inside the
// window's error guard.
template <class Sender, class Signal, class Handler>
void OnGuarded(Sender* sender, Signal signal, TFormServices& services, Handler handler)
{
    QObject::connect(sender, signal, services.owner(), [&services, handler] { services.guarded(handler); });
}

// Sets a page label's text, elided where it would run under the thumbnail
// panel; the whole text is then its tooltip. A null label is left alone.
void SetPageLabel(QLabel* label, const std::string& text);
// The slot's picture, `width` x `height` (of the drawn layout) at the top
// left of its panel.
void LoadThumbnail(QLabel* thumbnail, const TBitmapStuff& slot, int width, int height);

}  // namespace glimmerly
