// SPDX-License-Identifier: GPL-3.0-or-later
// ColorDistance for reduction entries and for palette entries.
#include "slots/color_distance.h"

#include <cstdlib>

namespace glimmerly {
namespace {

int distance(int r1, int g1, int b1, int r2, int g2, int b2)
{
    return std::abs(r1 - r2) + std::abs(g1 - g2) + std::abs(b1 - b2);
}

}  // namespace

int ColorDistance(const TColorEntry& a, const TColorEntry& b)
{
    return distance(a.Red, a.Green, a.Blue, b.Red, b.Green, b.Blue);
}

int ColorDistance(const RgbQuad& a, const RgbQuad& b)
{
    return distance(a.rgbRed, a.rgbGreen, a.rgbBlue, b.rgbRed, b.rgbGreen, b.rgbBlue);
}

}  // namespace glimmerly
