// SPDX-License-Identifier: GPL-3.0-or-later
// MakeLogo: the animation and static bitmaps laid over each other into one
// logo file, the animation's colours in the cycled top band of the palette,
// the static bitmap's in the bottom band.
#pragma once

#include <array>
#include <cstdint>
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

// The fewest colours a colour reduction makes: the static bitmap must be
// left room for at least this many beside the animation.
constexpr int kFewestReducedColors = 2;

// The entries the static bitmap may fill beside this animation's colours.
int StaticColorRoom(const TBitmapStuff& animStuff);

// Why MakeLogo cannot merge these slots, or nothing: the animation must be
// a 320x400 256-colour bitmap, the static one empty or one too, and the two
// together (counted) use at most 256 colours. The operation is offered
// when this is nothing; MakeLogo refuses what it refuses.
std::optional<std::string> MakeLogoRefusal(const TBitmapStuff& animStuff, const TBitmapStuff& statStuff);
// Its first half, which needs no colour counts: the two bitmaps' sizes.
std::optional<std::string> MakeLogoSizeRefusal(const TBitmapStuff& animStuff, const TBitmapStuff& statStuff);

// Where the merge puts the animation's colours: every entry with pixels,
// but `transparent` and `givenUp` (-1 for none), takes the next entry from
// 255 down, so the band keeps their order and ends at 255. What cycles in
// the logo starts at `firstCycled` (256 when nothing was placed).
struct AnimationBand {
    std::array<std::uint8_t, 256> map{};  // animation index -> logo entry
    std::array<bool, 256> placed{};       // which animation indices are in the band
    int firstCycled = 256;
};
AnimationBand PlaceAnimationBand(const std::array<std::int32_t, 256>& pixelCounts, int transparent, int givenUp);

// Writes the logo of `animStuff` (and `statStuff`, when it is not empty) to
// `target`, `animFront` telling which lies in front, and only then rebuilds
// `logoStuff` for it (status stAnimatedLogo, pixel counts zero). Both
// bitmaps must be 320x400 8-bit with current counts, together using at most
// 256 colours (std::invalid_argument with MakeLogoRefusal's text otherwise). Throws IoError on a file
// failure; the target and logoStuff are then unchanged.
//
// An animation of 256 colours alone cannot be an animated logo with all of
// them: its least used cycled colour is then given up, folded into its
// nearest cycled colour, and the result carries a notice saying so.
MakeLogoResult MakeLogo(const TBitmapStuff& animStuff, const TBitmapStuff& statStuff, bool animFront,
                        const std::string& target, TBitmapStuff& logoStuff);

}  // namespace glimmerly
