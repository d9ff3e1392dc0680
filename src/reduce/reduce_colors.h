// SPDX-License-Identifier: GPL-3.0-or-later
// Fewer colours: the static bitmap's palette folded down to a number of
// colours by popularity, each least used colour going to its nearest, and
// the bitmap rewritten through the resulting translation table.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "slots/bitmap_stuff.h"

namespace glimmerly {

struct ColorReduction {
    ColorTable palette{};                   // the kept colours, then zero entries
    std::array<std::uint8_t, 256> table{};  // old palette index -> new one
    int colors = 0;                         // how many colours were kept
};

// The reduction of a palette with these pixel counts to `target` colours
// (2 to 256). `foregroundIndex` is the static bitmap's transparent colour
// (kept in front of the popularity order), or -1. Every colour with pixels
// is mapped to a kept colour.
ColorReduction PlanReduction(const ColorTable& palette, const std::array<std::int32_t, 256>& counts, int target,
                             int foregroundIndex);

// Writes the slot's bitmap reduced to `target` colours to `newFileName`
// (replacing it once the new file is complete) and then points the slot at
// it with the new palette and headers. With `foreground` the first stored
// pixel's colour is the foreground colour. The slot's PixelCounts must be
// current; the caller counts the new file when it shows the slot. Returns
// the number of colours kept. Throws IoError on a file failure (target and
// slot unchanged) and std::invalid_argument for a target outside 2 to 256.
int ReduceColors(TBitmapStuff& slot, const std::string& newFileName, int target, bool foreground);

// Why ReduceColors does not take the slot's bitmap, or nothing: only a
// 320x400 256-colour bitmap is reduced. The reduction of the static bitmap
// is offered when this is nothing and the two bitmaps need it.
std::optional<std::string> ReduceColorsRefusal(const TBitmapStuff& slot);

}  // namespace glimmerly
