// SPDX-License-Identifier: GPL-3.0-or-later
// Looking the shown picture's indices up in a colour table: the whole work
// of painting one tick.
#include "preview/rgb32.h"

#include <stdexcept>

namespace glimmerly {

Rgb32Table ToRgb32(const ColorTable& palette)
{
    Rgb32Table table{};
    for (std::size_t i = 0; i < palette.size(); ++i)
        table[i] = 0xFF000000u | static_cast<std::uint32_t>(palette[i].rgbRed) << 16 |
                   static_cast<std::uint32_t>(palette[i].rgbGreen) << 8 | palette[i].rgbBlue;
    return table;
}

void PaintRgb32(const LogoPicture& picture, const Rgb32Table& table, std::span<std::uint32_t> out)
{
    if (out.size() != picture.pixels.size())
        throw std::invalid_argument("the RGB32 buffer must hold the shown picture");
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = table[picture.pixels[i]];
}

}  // namespace glimmerly
