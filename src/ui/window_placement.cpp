// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/window_placement.h"

#include <QEvent>
#include <QGuiApplication>
#include <QMargins>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include "settings/ini_file.h"
#include "ui/display_server.h"

namespace glimmerly {
namespace {

// Restores and saves a window's position by its outer frame. Placement happens at once with the
// margins known so far; if there are none, a watcher waits for the window to be shown, polls for
// the margins and places it again at its framed size. Saving takes the same margins off the client
// position, so both directions use frame coordinates. Before the window has a native handle its
// margins count as zero.
QMargins frameMargins(const QWidget& window)
{
    const QWindow* handle = window.windowHandle();
    return handle ? handle->frameMargins() : QMargins();
}

// The stored position is worked out against the primary screen's size, then adjusted against the
// rectangles of all screens. A primary screen must exist. For a top-level window, move() takes the
// frame's corner, not the client area's.
void placeBy(QWidget& window, const std::string& iniFileName, const std::string& section, QSize outer)
{
    const IniFile ini(iniFileName);
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const WindowPos pos =
        RestorePlacement(ini, section, screen.width(), screen.height(), outer.width(), outer.height());
    const WindowPos reachable = KeepTitleBarReachable(pos, outer.width(), frameMargins(window).top(), ScreenRects());
    window.move(reachable.left, reachable.top);
}

// Watches a window from its first show until the window manager has
// framed it (or long enough to know it never will), then places it again.
class FrameWatcher : public QObject {
public:
    // Being a child of the window, the watcher goes with it if the window is destroyed first. The
    // timer is only prepared here; polling starts with the show event.
    FrameWatcher(QWidget& window, std::string iniFileName, std::string section)
        : QObject(&window), window_(&window), iniFileName_(std::move(iniFileName)), section_(std::move(section))
    {
        window.installEventFilter(this);
        timer_.setInterval(10);
        connect(&timer_, &QTimer::timeout, this, [this] { check(); });
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Show && !timer_.isActive()) {
            tries_ = 0;
            timer_.start();
        }
        // Only observes: the event still goes on to the window.
        return false;
    }

private:
    void check()
    {
        if (!window_) {
            timer_.stop();
            return;
        }
        const QMargins m = frameMargins(*window_);
        // One look every 10 ms: the first 99 without a frame return here, the hundredth falls
        // through, so waiting ends after about a second and the first placement stands.
        if (m.isNull() && ++tries_ < 100)
            return;
        timer_.stop();
        // A 400x300 window with margins of 4 left, right and below and 30 above is placed as
        // 408x334.
        if (!m.isNull())
            placeBy(*window_, iniFileName_, section_, window_->size().grownBy(m));
        window_->removeEventFilter(this);
        // Deferred, because this runs inside the timeout signal of a timer that is a member of
        // this object.
        deleteLater();
    }

    QPointer<QWidget> window_;
    std::string iniFileName_;
    std::string section_;
    QTimer timer_;
    int tries_ = 0;
};

}  // namespace

std::vector<WindowRect> ScreenRects()
{
    std::vector<WindowRect> rects;
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRect g = screen->geometry();
        rects.push_back({g.left(), g.top(), g.width(), g.height()});
    }
    return rects;
}

void PlaceWindow(QWidget& window, const std::string& iniFileName, const std::string& section, bool againWhenFramed)
{
    placeBy(window, iniFileName, section, window.size().grownBy(frameMargins(window)));
    // Margins already known were counted in the placement above, so no second one is needed. The
    // watcher deletes itself when done.
    if (againWhenFramed && frameMargins(window).isNull())
        new FrameWatcher(window, iniFileName, section);
}

// geometry() leaves the frame out, so the margins are added back: a client area at 104,130 with
// margins of 4 left and 30 above gives a frame at 100,100.
WindowRect OuterFrame(const QWidget& window)
{
    const QMargins m = frameMargins(window);
    const QRect client = window.geometry();
    return {client.left() - m.left(), client.top() - m.top(), client.width() + m.left() + m.right(),
            client.height() + m.top() + m.bottom()};
}

void SaveWindowPlacement(const QWidget& window, const std::string& iniFileName, const std::string& section)
{
    // Where the system cannot say where the window is, what it would give
    // (0,0, or the frame's margins) is no place the user chose.
    if (!WindowPositionsKnown())
        return;
    IniFile ini(iniFileName);
    const WindowRect frame = OuterFrame(window);
    SavePlacement(ini, section, {frame.left, frame.top});
}

}  // namespace glimmerly
