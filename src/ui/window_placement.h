// SPDX-License-Identifier: GPL-3.0-or-later
// Placing a remembered window by its outer frame: the window manager gives
// the frame only after the window is mapped, so the placement is made once
// by the size known before and made again once the frame is there.
#pragma once

#include <string>
#include <vector>

#include "rules/placement.h"

class QWidget;

namespace glimmerly {

// Moves `window` where RestorePlacement puts it from `section` of the
// settings file, by its outer size; when the window manager frames it
// after it is shown, the placement is made again with the frame's size
// (unless `againWhenFramed` is false).
void PlaceWindow(QWidget& window, const std::string& iniFileName, const std::string& section,
                 bool againWhenFramed = true);

// The window's outer frame on the screen (its client area where it has no frame).
WindowRect OuterFrame(const QWidget& window);

// Every screen's geometry, the primary first.
std::vector<WindowRect> ScreenRects();

// Writes the outer frame's position to `section` in one save; throws
// IniWriteError when the settings file cannot be written. Where the window
// system cannot tell where windows are (Wayland), nothing is written: the
// remembered place stays for the next session that can use it.
void SaveWindowPlacement(const QWidget& window, const std::string& iniFileName, const std::string& section);

}  // namespace glimmerly
