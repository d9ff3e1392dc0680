// SPDX-License-Identifier: GPL-3.0-or-later
// A logo as a complete Plymouth theme folder DIR/NAME: the descriptor, the
// script, and the pictures, which are the preview's own PNG frames (the
// whole picture once, then per tick only the band of rows that moves, so
// that Plymouth, which holds every picture as 32-bit pixels, never holds
// more than 32 MB of them). The folder appears whole or not at all.
#pragma once

#include <stdexcept>
#include <string>

#include "slots/screen_shape.h"

namespace glimmerly {

// A logo or screen file refused, with the messages to show, one a line.
class ThemeRefusal : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct ThemeRequest {
    std::string logoPath;  // LOGO.SYS: an animated logo, as the preview accepts it
    std::string name;      // the theme's name (ThemeNameProblem must have none)
    ScreenShape shape = ScreenShape::Wide640x400;
    std::string waitPath;      // LOGOW.SYS, shown at shutdown and reboot; "" for none
    std::string shutdownPath;  // LOGOS.SYS, shown at the last moment; "" for none
};

struct ThemeWritten {
    std::string folder;  // DIR/NAME
    int files = 0;
    int ticks = 1;  // of the logo's cycle
};

// Decoded images may take this much memory in Plymouth at once.
constexpr long long kDecodedImageBudget = 32LL * 1024 * 1024;

// The theme's pictures go into the boot image (the initramfs), which is
// read before anything else at every boot: beyond this many bytes the
// largest multiples are left out, and a large screen shows a smaller one.
constexpr long long kThemeByteBudget = 24LL * 1024 * 1024;

// Writes the theme into `dir`/NAME, replacing a theme of that name made by
// this program (another folder of that name is refused). Throws
// ThemeRefusal for a refused file or name, IoError for a failed file step;
// either way DIR/NAME is as it was and no other file is left.
ThemeWritten WritePlymouthTheme(const ThemeRequest& request, const std::string& dir);

// True when `folder` holds a theme this program wrote: NAME.plymouth there
// begins with the mark.
bool IsOurThemeFolder(const std::string& folder, const std::string& name);

}  // namespace glimmerly
