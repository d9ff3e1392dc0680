// SPDX-License-Identifier: GPL-3.0-or-later
// Whole rows of a generated background at once: the bytes PixelValue gives
// pixel by pixel, with what depends on the column alone worked out once, and
// the slow extended-precision functions called only where they decide a pixel.
#pragma once

#include <cstdint>
#include <vector>

#include "generator/gen_settings.h"

namespace glimmerly {

class ShapeRows {
public:
    // Rows made of the columns firstColumn, firstColumn + columnStep, ...
    // (count of them) of the 320x400 picture that `settings` describe.
    // Throws std::invalid_argument when colors or width are out of range.
    ShapeRows(const GenSettings& settings, std::int32_t firstColumn, std::int32_t columnStep, std::int32_t count);

    // True for "Random" and "Fuzzy Circle", which draw one number per pixel
    // of the full picture, in row order.
    bool drawsRandom() const;

    // True for the shapes whose rows take long enough (escape counts, angles)
    // to be worth spreading over threads; the others render a whole picture
    // in less time than it takes to start a few threads.
    bool costly() const;

    // Writes the pixel bytes (colour number + kFirstGradientEntry - 1) of stored row R to `out`,
    // `count` of them. `state` is the random state just before the row's first
    // column is drawn, as if every pixel before it had been; the row does not
    // change it, so rows can be rendered in any order and on any thread.
    void render(std::int32_t R, std::uint32_t state, std::uint8_t* out) const;

private:
    int shape_;
    int direction_;
    std::int32_t N_;
    std::int32_t W_;
    std::int32_t columnStep_;
    std::vector<std::int32_t> columns_;
    std::vector<std::int32_t> sineTerms_;   // "Sine": Round(200 sin(X pi / 320)) per column
    std::vector<long double> mandelReals_;  // the two Mandelbrot shapes: cx per column
};

// Round(sqrt(d2)) in extended precision, for a whole d2 >= 0.
std::int32_t RoundedRoot(std::int32_t d2);

}  // namespace glimmerly
