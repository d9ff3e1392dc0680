// SPDX-License-Identifier: GPL-3.0-or-later
// The change from one tick to the next, cut down to what a GIF frame must
// carry. A tick changes colours by palette index, so the changed pixels are
// those whose index changed colour, and their rectangle is the union of the
// rectangles those indices occupy; the picture itself never changes.
#include "preview/animation_frames.h"

#include <algorithm>
#include <bit>

namespace glimmerly {
namespace {

bool sameColor(const RgbQuad& a, const RgbQuad& b)
{
    return a.rgbRed == b.rgbRed && a.rgbGreen == b.rgbGreen && a.rgbBlue == b.rgbBlue;
}

std::size_t tableSize(std::size_t entries) { return std::max<std::size_t>(2, std::bit_ceil(entries)); }

}  // namespace

void AnimationFrames::Box::add(const Box& other)
{
    if (other.empty())
        return;
    left = std::min(left, other.left);
    top = std::min(top, other.top);
    right = std::max(right, other.right);
    bottom = std::max(bottom, other.bottom);
}

AnimationFrames::AnimationFrames(const LogoPicture& picture) : picture_(picture)
{
    for (int y = 0; y < kShownHeight; ++y) {
        const std::uint8_t* row = picture.pixels.data() + static_cast<std::size_t>(y) * kShownWidth;
        for (int x = 0; x < kShownWidth; ++x) {
            Box& box = where_[row[x]];
            if (box.empty()) {
                box = Box{x, y, x, y};
                continue;
            }
            box.left = std::min(box.left, x);
            box.right = std::max(box.right, x);
            box.bottom = y;
        }
    }
}

AnimationFrame AnimationFrames::frame(std::uint64_t tick) const
{
    const ColorTable after = picture_.paletteAt(tick);
    AnimationFrame frame;
    const auto makeWholePicture = [&] {
        frame.width = kShownWidth;
        frame.height = kShownHeight;
        frame.colors.assign(after.begin(), after.end());
        frame.pixels = picture_.pixels;
        frame.picturePixels = true;
    };
    if (tick == 0) {
        makeWholePicture();
        return frame;
    }
    const ColorTable before = picture_.paletteAt(tick - 1);

    // Each changed index that occurs in the picture gets its new colour in
    // the frame's table, each colour once; every other index is transparent.
    Box box;
    std::vector<RgbQuad> colors;
    std::array<std::uint8_t, 256> local{};
    std::array<bool, 256> changed{};
    bool everyPixelChanges = true;
    std::size_t indicesUsed = 0;
    for (std::size_t i = 0; i < 256; ++i) {
        changed[i] = !sameColor(before[i], after[i]);
        if (where_[i].empty())
            continue;
        ++indicesUsed;
        if (!changed[i]) {
            everyPixelChanges = false;
            continue;
        }
        box.add(where_[i]);
        const auto same = std::find_if(colors.begin(), colors.end(),
                                       [&](const RgbQuad& c) { return sameColor(c, after[i]); });
        local[i] = static_cast<std::uint8_t>(same - colors.begin());
        if (same == colors.end())
            colors.push_back(after[i]);
    }
    if (box.empty()) {
        frame.width = 1;
        frame.height = 1;
        frame.colors.resize(2);
        frame.transparent = 0;
        frame.pixels = {0};
        return frame;
    }
    // When every pixel changes, each index to a colour of its own, and the
    // frame's table would need 256 entries anyway, the frame in its own
    // table is the picture under other names: it codes to the same length
    // as the picture in the tick's table, which the encoder need not code again.
    const bool fullScreen = box.left == 0 && box.top == 0 && box.right == kShownWidth - 1 && box.bottom == kShownHeight - 1;
    if (fullScreen && everyPixelChanges && colors.size() == indicesUsed && colors.size() >= 128) {
        makeWholePicture();
        return frame;
    }
    frame.left = box.left;
    frame.top = box.top;
    frame.width = box.right - box.left + 1;
    frame.height = box.bottom - box.top + 1;

    if (colors.size() == 256) {
        // No entry is left for transparency: the whole rectangle is drawn,
        // the unchanged pixels in their (same) colours.
        frame.colors.assign(after.begin(), after.end());
        for (std::size_t i = 0; i < 256; ++i)
            local[i] = static_cast<std::uint8_t>(i);
    } else {
        const auto clear = static_cast<std::uint8_t>(colors.size());
        frame.transparent = clear;
        for (std::size_t i = 0; i < 256; ++i)
            if (!changed[i])
                local[i] = clear;
        colors.resize(tableSize(colors.size() + 1));
        frame.colors = std::move(colors);
    }
    const auto width = static_cast<std::size_t>(frame.width);
    frame.pixels.resize(width * static_cast<std::size_t>(frame.height));
    std::uint8_t* out = frame.pixels.data();
    for (int y = box.top; y <= box.bottom; ++y, out += width) {
        const std::uint8_t* row = picture_.pixels.data() + static_cast<std::size_t>(y) * kShownWidth + box.left;
        for (std::size_t x = 0; x < width; ++x)
            out[x] = local[row[x]];
    }
    return frame;
}

}  // namespace glimmerly
