// SPDX-License-Identifier: GPL-3.0-or-later
// The logo on a 4:3 monitor, as large as the screen allows: the largest
// 4:3 rectangle that fits, centred, and the 320x400 picture scaled into it
// the way emulators' sharp-bilinear filters do. Each pixel is first repeated
// a whole number of times across and down, as far as that fits, and only the
// last step to the rectangle's size is smooth, enlarging by less than 2, so
// a pixel's edge blends into its neighbour's over at most two screen pixels.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "preview/logo_picture.h"
#include "preview/rgb32.h"

namespace glimmerly {

struct ScreenRect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    bool operator==(const ScreenRect&) const = default;
};

// The largest 4:3 rectangle in a screen of `width` x `height`, centred.
ScreenRect LargestFourByThree(int width, int height);

class SharpScaler {
public:
    // Scales to `width` x `height` (each at least 1).
    SharpScaler(int width, int height);

    int width() const { return static_cast<int>(across_.size()); }
    int height() const { return static_cast<int>(down_.size()); }

    // Fills `out` (width() * height() values, top row first) with
    // `picture`'s stored pixels in the colours of `table`, scaled.
    void paint(const LogoPicture& picture, const Rgb32Table& table, std::span<std::uint32_t> out) const;

private:
    // One screen pixel along an axis: the stored pixel it shows, and the
    // share (in 256ths) that the next stored pixel has in it.
    struct Tap {
        int first = 0;
        std::uint32_t weight = 0;
    };
    static std::vector<Tap> taps(int stored, int shown);

    std::vector<Tap> across_;
    std::vector<Tap> down_;
    mutable std::vector<std::uint32_t> rows_;  // each stored row scaled across
};

}  // namespace glimmerly
