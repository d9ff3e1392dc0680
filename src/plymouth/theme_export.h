// SPDX-License-Identifier: GPL-3.0-or-later
// The window's "Export Plymouth theme...": the theme written into a folder
// the user chose, and what to tell them: why it was refused, or the two
// commands that install it (the window itself never asks for root).
#pragma once

#include <string>

#include "slots/screen_shape.h"

namespace glimmerly {

// `text` as a shell reads it back as one word, for a command the user is
// shown; nothing of ours hands it to a shell.
std::string ShellWord(const std::string& text);

struct ThemeExport {
    bool written = false;
    std::string text;  // the refusal, or the notice with the install commands
};

// Writes the theme of `logoPath` (named after it) into `dir`. A refused
// logo or name comes back as text; a failed file step throws IoError.
ThemeExport ExportThemeFolder(const std::string& logoPath, const std::string& dir, ScreenShape shape);

}  // namespace glimmerly
