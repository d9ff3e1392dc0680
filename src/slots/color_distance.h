// SPDX-License-Identifier: GPL-3.0-or-later
// One palette colour of a reduction, and the distance by which colours are
// folded into their nearest: the sum of the red, green and blue differences.
#pragma once

#include <cstdint>

#include "slots/bitmap_file.h"

namespace glimmerly {

struct TColorEntry {
    std::uint8_t OldIndex = 0;  // the colour's palette index in the source bitmap
    std::uint8_t MapTo = 0;     // whose pixels these pixels take; later the new index
    std::uint8_t Red = 0;
    std::uint8_t Green = 0;
    std::uint8_t Blue = 0;
    std::int32_t Count = 0;  // pixels of this colour
};

// |dRed| + |dGreen| + |dBlue|, 0 to 765.
int ColorDistance(const TColorEntry& a, const TColorEntry& b);
int ColorDistance(const RgbQuad& a, const RgbQuad& b);

}  // namespace glimmerly
