// SPDX-License-Identifier: GPL-3.0-or-later
// The shown picture in 32-bit colour, 0xFFRRGGBB per pixel (the layout of
// QImage's RGB32 and of its colour tables), for views that paint it.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "preview/logo_picture.h"

namespace glimmerly {

using Rgb32Table = std::array<std::uint32_t, 256>;

// Each entry of `palette` as 0xFFRRGGBB.
Rgb32Table ToRgb32(const ColorTable& palette);

}  // namespace glimmerly
