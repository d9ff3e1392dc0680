// SPDX-License-Identifier: GPL-3.0-or-later
// FitToLogo's arithmetic and the resampling through Debian's stb_image_resize.
#include "import/fit_to_logo.h"

#include <algorithm>
#include <cmath>

#include <stb/stb_image_resize.h>

#include "slots/bitmap_file.h"

namespace glimmerly {

LogoFit FitToLogo(std::int32_t width, std::int32_t height, ScreenShape shape, std::int32_t rows)
{
    rows = std::clamp(rows, 1, rows);
    // How many times each logo pixel is repeated across and down as seen:
    // twice as wide at 640x400, 5 wide and 3 tall on a 4:3 monitor.
    const bool monitor = shape == ScreenShape::Monitor4x3;
    const double across = monitor ? 5.0 : 2.0;
    const double down = monitor ? 3.0 : 1.0;
    const double scale = std::min(across * kFullWidth / width, down * rows / height);
    LogoFit fit;
    fit.width = std::clamp(static_cast<std::int32_t>(std::lround(width * scale / across)), 1, kFullWidth);
    fit.height = std::clamp(static_cast<std::int32_t>(std::lround(height * scale / down)), 1, rows);
    fit.left = (kFullWidth - fit.width) / 2;
    fit.top = (rows - fit.height) / 2;
    return fit;
}

RgbaPicture ResamplePicture(const RgbaView& picture, std::int32_t width, std::int32_t height)
{
    CheckRgbaView(picture);
    RgbaPicture out;
    out.width = width;
    out.height = height;
    out.rgba.resize(std::size_t{4} * static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    const int ok = stbir_resize_uint8_generic(
        picture.rgba.data(), picture.width, picture.height, static_cast<int>(picture.rowStride()), out.rgba.data(),
        width, height, 0, 4, 3, 0, STBIR_EDGE_CLAMP, STBIR_FILTER_DEFAULT, STBIR_COLORSPACE_SRGB, nullptr);
    if (ok == 0)
        throw ImportRefused("the picture could not be scaled (out of memory)");
    return out;
}

}  // namespace glimmerly
