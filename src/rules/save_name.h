// SPDX-License-Identifier: GPL-3.0-or-later
// The name a save dialog proposes: built from the source file's name and
// what the operation makes of it, in the source's folder, so that Enter
// alone saves beside the source under a name that says what it holds.
#pragma once

#include <string>

namespace glimmerly {

enum class SaveNameFor { TileChop, Center, FewerColors, Create, ExportGif };

// photo.bmp -> photo_320x400.BMP (Tile/Chop), photo_centered.BMP (Center),
// photo_56.BMP (Fewer Colors to `colors`), LOGO.SYS (Create, beside the
// animation bitmap), photo.GIF (Export, from the logo). No source: "".
std::string ProposedSaveName(SaveNameFor operation, const std::string& source, int colors = 0);

}  // namespace glimmerly
