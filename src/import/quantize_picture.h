// SPDX-License-Identifier: GPL-3.0-or-later
// Reducing an RGBA picture to a palette of at most N colours with
// libimagequant, dithered or not; transparent pixels share one entry.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "import/rgba_picture.h"
#include "slots/bitmap_file.h"

namespace glimmerly {

// A pixel whose alpha is below this is transparent; any other is taken as
// opaque with its own colour (a bitmap knows no partial transparency).
constexpr std::uint8_t kOpaqueAlpha = 128;

// A picture of palette indices, top row first, rows packed.
struct IndexedPicture {
    std::int32_t width = 0;
    std::int32_t height = 0;
    ColorTable palette{};  // entries from paletteSize on are zero
    int paletteSize = 0;   // entries the quantizer made
    std::vector<std::uint8_t> indices;
    // The entry every transparent pixel has, or -1 when none is transparent.
    // Its colour is black, the start-up screen's own background.
    int transparentIndex = -1;
    // The entry of a fitted picture's border, which no picture pixel has
    // (the transparent entry when there is one), or -1 when not fitted.
    int borderIndex = -1;

    std::uint8_t at(std::int32_t x, std::int32_t y) const
    {
        return indices[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)];
    }
    // How many entries pixels use.
    int colorsUsed() const;
};

constexpr int kMinImportColors = 2;
constexpr int kMaxImportColors = 256;

// Quantizes to at most `colors` (kMinImportColors to kMaxImportColors)
// entries, transparent pixels included, with libimagequant's Floyd-Steinberg
// dithering when `dither`. Throws ImportRefused for a bad picture or count,
// ImportCancelled once `cancel` is true.
IndexedPicture QuantizePicture(const RgbaView& picture, int colors, bool dither,
                               const std::atomic<bool>* cancel = nullptr);

}  // namespace glimmerly
