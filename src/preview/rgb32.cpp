// SPDX-License-Identifier: GPL-3.0-or-later
// The colour table in the painters' layout: with it, painting one tick is
// one look-up per pixel.
#include "preview/rgb32.h"

namespace glimmerly {

Rgb32Table ToRgb32(const ColorTable& palette)
{
    Rgb32Table table{};
    for (std::size_t i = 0; i < palette.size(); ++i)
        table[i] = 0xFF000000u | static_cast<std::uint32_t>(palette[i].rgbRed) << 16 |
                   static_cast<std::uint32_t>(palette[i].rgbGreen) << 8 | palette[i].rgbBlue;
    return table;
}

}  // namespace glimmerly
