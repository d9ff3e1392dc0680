// SPDX-License-Identifier: GPL-3.0-or-later
// Window positions remembered in the settings file, one section per window.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "settings/ini_file.h"

namespace glimmerly {

struct WindowPos {
    int left = 0;
    int top = 0;
    bool operator==(const WindowPos&) const = default;
};

// The section of a window class: its name without the first letter ("TMainForm" -> "MainForm").
std::string PlacementSection(const std::string& className);

// Where a window of outer size winWidth x winHeight opens: its stored Left
// and Top, or centred; pulled back when it would stick out past the right or
// bottom edge of the screen. Negative positions are kept.
WindowPos RestorePlacement(const IniFile& ini, const std::string& section, int screenWidth, int screenHeight,
                           int winWidth, int winHeight);

// Stores the window's position in one write of the file; throws
// IniWriteError when the file cannot be written.
void SavePlacement(IniFile& ini, const std::string& section, WindowPos pos);

struct WindowRect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    bool operator==(const WindowRect&) const = default;
};

// How much of a title bar's width must lie on one screen for the user to
// take hold of it (all of it, for a narrower window).
inline constexpr int kTitleBarGrip = 48;

// `pos` (the outer frame's corner of a window winWidth wide whose title bar
// is titleHeight high) as it is when the whole height of the title bar and
// kTitleBarGrip of its width lie on one of `screens` (the monitors, in any
// arrangement: a window on a monitor left of the primary keeps its negative
// Left). Otherwise it is moved, by as little as it takes, onto the screen
// it covers most, or the nearest one: a window saved where the system could
// not tell its place (a Wayland session's -3,-30) is never left with its
// title bar out of reach.
WindowPos KeepTitleBarReachable(WindowPos pos, int winWidth, int titleHeight, const std::vector<WindowRect>& screens);

// Where a window of the given size opens beside `owner` (outer frames): to
// its right when it fits on the screen, else to its left, else at the
// screen's right edge; its top level with the owner's, pulled up to stay on
// the screen. It then never covers the owner's controls when there is room.
WindowPos BesideWindow(const WindowRect& owner, int winWidth, int winHeight, int screenWidth, int screenHeight);

// True when the two rectangles share any pixel.
bool Overlaps(const WindowRect& a, const WindowRect& b);

// Where a window of the given size opens so that it covers none of `avoid`
// (outer frames; the main window, and the dialog that asked for it): to
// the right of them all, else to their left, below, or above, when that
// fits on the screen; else beside the first of them as BesideWindow says.
WindowPos BesideWindows(const std::vector<WindowRect>& avoid, int winWidth, int winHeight, int screenWidth,
                        int screenHeight);

// The help window's place and size ("HelpWindow": Left, Top, Width,
// Height): what the user left, pulled back onto the screen as
// RestorePlacement does, or `defaultSize` beside `avoid` the first time.
// A remembered place that would cover any of `avoid` gives way to one
// beside them, the remembered size kept.
// `frameWidth` and `frameHeight` are what the window manager's frame adds
// to the window's own size: the place is found for the whole frame.
WindowRect RestoreBesidePlacement(const IniFile& ini, const std::string& section, const std::vector<WindowRect>& avoid,
                                  int defaultWidth, int defaultHeight, int screenWidth, int screenHeight,
                                  int frameWidth = 0, int frameHeight = 0);
// Stores Left, Top, Width and Height in one save; Width and Height only
// where the window system cannot tell where the window is.
void SaveWindowRect(IniFile& ini, const std::string& section, const WindowRect& rect, bool withPosition = true);

}  // namespace glimmerly
