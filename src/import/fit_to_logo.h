// SPDX-License-Identifier: GPL-3.0-or-later
// Fitting a picture to the logo as it will be seen: a 320x400 logo is shown
// stretched to 640x400, so the picture is fitted into 640x400 keeping its
// aspect ratio and then halved in width; the rest is border. On a 4:3
// monitor the logo fills the screen, each pixel 5/3 as wide as it is tall:
// there the picture is fitted into 1600x1200 (each logo pixel 5x3) and
// then brought back to the logo's pixels, a fifth of its width and a third
// of its height, so that it keeps its shape on that monitor.
#pragma once

#include <cstdint>

#include "import/rgba_picture.h"
#include "slots/bitmap_file.h"
#include "slots/screen_shape.h"

namespace glimmerly {

// Where the fitted picture lies in the 320x400 bitmap, top row first.
struct LogoFit {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t width = 0;   // 1 to 320
    std::int32_t height = 0;  // 1 to 400
};

// The largest size that fits 640x400 with the picture's aspect ratio, its
// width then halved, centred in 320x400 (an odd spare pixel goes right or
// below). Pictures smaller than the logo are scaled up. For a 4:3 monitor
// the same in 1600x1200, a fifth of the width and a third of the height.
// With `rows` below 400 the picture is fitted the same way into the top
// `rows` rows only (1 to 400), which leaves the rows below them free.
LogoFit FitToLogo(std::int32_t width, std::int32_t height, ScreenShape shape = ScreenShape::Wide640x400,
                  std::int32_t rows = kFullHeight);

// The picture resampled to fit.width x fit.height: stb_image_resize's
// Mitchell filter down and Catmull-Rom up, in linear light, with the colour
// of transparent pixels kept out of their neighbours (premultiplied alpha).
RgbaPicture ResamplePicture(const RgbaView& picture, std::int32_t width, std::int32_t height);

}  // namespace glimmerly
