// SPDX-License-Identifier: GPL-3.0-or-later
// The twenty shapes: the colour number of each pixel of a generated
// background. All floating-point work is done in long double (the x87's
// 64-bit mantissa on x86-64) and rounded half to even, so the band edges
// fall where they always have.
#pragma once

#include <cstdint>

namespace glimmerly {

// Colour number 1..N of the pixel at stored row R (0 = bottom row) and
// column C of a 320x400 picture, for N colours and band width W (both at
// least 1). Direction 0 makes the bands move outward, right and up when the
// palette turns one entry down per tick; any other value reverses them.
// "Random" and "Fuzzy Circle" draw from RandomState, one pixel at a time.
std::int32_t PixelValue(std::int32_t R, std::int32_t C, int Shape, int Direction, std::int32_t N, std::int32_t W);

// Raw value N - n (0..N-1) for the n iterations z -> z^2 - c that the point
// c = (cx, cy) takes to leave the circle of radius 2, at most N.
std::int32_t MandelValue(long double cx, long double cy, std::int32_t N);

}  // namespace glimmerly
