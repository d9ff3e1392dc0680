// SPDX-License-Identifier: GPL-3.0-or-later
// The pixels of a generated background in memory: the whole 320x400 picture,
// rendered on all cores, and its 64x80 sample, a view of it shown before
// the file is made.
#pragma once

#include <cstdint>
#include <vector>

#include "generator/gen_settings.h"
#include "slots/bitmap_file.h"

namespace glimmerly {

// The 128000 pixel bytes (the gradient entry of each colour number, see
// kFirstGradientEntry) that `settings` describe, 320 per row, stored row R = 0 (the bottom row) first,
// exactly as the file holds them. "Random" and "Fuzzy Circle" draw from
// `state` as if pixel after pixel in row order, and leave it after the last
// draw; the other shapes leave it alone. The costly shapes are rendered on
// `threads` threads (0: one per core), the others on the calling thread.
// Throws std::invalid_argument when colors or width are out of range.
std::vector<std::uint8_t> RenderPicture(const GenSettings& settings, std::uint32_t& state, unsigned threads = 0);

// The sample is the picture seen through a grid: sample pixel (i, j) is the
// picture's pixel at column 5i + 2 and stored row 5j + 2, the middle of its
// 5x5 block, so it holds the very palette index the file will have there and
// cycles with the same palette. Bands narrower than 5 pixels show at another
// spacing than in the full picture (as any 1-in-5 view of them must).
constexpr std::int32_t kSampleStep = 5;
constexpr std::int32_t kSampleWidth = kFullWidth / kSampleStep;    // 64
constexpr std::int32_t kSampleHeight = kFullHeight / kSampleStep;  // 80

struct GenSample {
    std::vector<std::uint8_t> pixels;  // kSampleWidth per row, bottom row first, as in the file
    ColorTable palette;                // the file's colour table
};

// The sample of the file GenerateFile would write for `settings` with
// RandomState equal to `state`: passing RandomState shows the very pixels
// GenerateFile will write next, without drawing from it. Throws std::invalid_argument when
// colors or width are out of range.
GenSample RenderSample(const GenSettings& settings, std::uint32_t state);

}  // namespace glimmerly
