// SPDX-License-Identifier: GPL-3.0-or-later
// Merge: the animation and static bitmaps laid over each other into one
// logo file, the animation's colours in the cycled top band of the palette,
// the static bitmap's in the bottom band.
#pragma once

#include <optional>
#include <string>

#include "slots/bitmap_stuff.h"

namespace glimmerly {

struct MakeLogoResult {
    // Palette entries the logo filled: what "Uses %d colors" shows.
    int colorsPresent = 0;
    // Set when a colour had to be given up to keep the logo animated.
    std::optional<std::string> notice;
};

// Writes the logo of `animStuff` (and `statStuff`, when it is not empty) to
// `target`, `animFront` telling which lies in front, and only then rebuilds
// `logoStuff` for it (status stAnimatedLogo, pixel counts zero). Both
// bitmaps must be 320x400 8-bit with current counts, together using at most
// 256 colours (std::invalid_argument otherwise). Throws IoError on a file
// failure; the target and logoStuff are then unchanged.
//
// An animation of 256 colours alone cannot be an animated logo with all of
// them: its least used cycled colour is then given up, folded into its
// nearest cycled colour, and the result carries a notice saying so.
MakeLogoResult MakeLogo(const TBitmapStuff& animStuff, const TBitmapStuff& statStuff, bool animFront,
                        const std::string& target, TBitmapStuff& logoStuff);

}  // namespace glimmerly
