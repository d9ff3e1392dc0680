// SPDX-License-Identifier: GPL-3.0-or-later
// Window positions remembered in the settings file, one section per window.
#pragma once

#include <string>

#include "rules/ini_file.h"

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

// Stores the window's position; throws IniWriteError when the file cannot be written.
void SavePlacement(IniFile& ini, const std::string& section, WindowPos pos);

}  // namespace glimmerly
