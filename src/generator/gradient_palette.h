// SPDX-License-Identifier: GPL-3.0-or-later
// The colour table of a generated background: the twenty system colours at
// both ends, and a gradient of two or three colours in entries 10..N+9, the
// run that pixels use and that the preview rotates.
#pragma once

#include <cstdint>

#include "slots/bitmap_file.h"

namespace glimmerly {

// Fills the entries strictly between Start and End, channel by channel,
// with a straight line from the colour at Start to the colour at End.
void Interpolate(ColorTable& palette, int Start, int End);

// The whole colour table for Gradient 0..3 ("1 -> 2", "1 -> 2 -> 1",
// "1 -> 2 -> 3", "1 -> 2 -> 3 -> 1") over N colours (4..64); any other
// Gradient sets only entry 10. Colours are colour words (red low).
ColorTable GradientPalette(int Gradient, std::int32_t N, std::uint32_t Color1, std::uint32_t Color2,
                           std::uint32_t Color3);

}  // namespace glimmerly
