// SPDX-License-Identifier: GPL-3.0-or-later
// The change from one tick to the next, cut down to what a GIF frame must
// carry. A tick changes colours by palette index, so the changed pixels are
// those whose index changed colour; the picture itself never changes.
#include "preview/animation_frames.h"

#include <algorithm>
#include <array>
#include <bit>

namespace glimmerly {
namespace {

bool sameColor(const RgbQuad& a, const RgbQuad& b)
{
    return a.rgbRed == b.rgbRed && a.rgbGreen == b.rgbGreen && a.rgbBlue == b.rgbBlue;
}

std::size_t tableSize(std::size_t entries) { return std::max<std::size_t>(2, std::bit_ceil(entries)); }

AnimationFrame wholePicture(const LogoPicture& picture, const ColorTable& palette)
{
    AnimationFrame frame;
    frame.width = kShownWidth;
    frame.height = kShownHeight;
    frame.colors.assign(palette.begin(), palette.end());
    frame.pixels = picture.pixels;
    return frame;
}

struct Box {
    int left = kShownWidth;
    int top = kShownHeight;
    int right = -1;  // inclusive
    int bottom = -1;
    bool empty() const { return right < 0; }
};

Box changedBox(const LogoPicture& picture, const std::array<bool, 256>& changed)
{
    Box box;
    for (int y = 0; y < kShownHeight; ++y) {
        const std::uint8_t* row = picture.pixels.data() + static_cast<std::size_t>(y) * kShownWidth;
        int first = 0;
        while (first < kShownWidth && !changed[row[first]])
            ++first;
        if (first == kShownWidth)
            continue;
        int last = kShownWidth - 1;
        while (!changed[row[last]])
            --last;
        box.left = std::min(box.left, first);
        box.right = std::max(box.right, last);
        box.top = std::min(box.top, y);
        box.bottom = y;
    }
    return box;
}

}  // namespace

AnimationFrame FrameOfAnimation(const LogoPicture& picture, std::uint64_t tick)
{
    const ColorTable after = picture.paletteAt(tick);
    if (tick == 0)
        return wholePicture(picture, after);
    const ColorTable before = picture.paletteAt(tick - 1);

    std::array<bool, 256> changed{};
    for (std::size_t i = 0; i < 256; ++i)
        changed[i] = !sameColor(before[i], after[i]);

    const Box box = changedBox(picture, changed);
    AnimationFrame frame;
    if (box.empty()) {
        frame.width = 1;
        frame.height = 1;
        frame.colors.resize(2);
        frame.transparent = 0;
        frame.pixels = {0};
        return frame;
    }
    frame.left = box.left;
    frame.top = box.top;
    frame.width = box.right - box.left + 1;
    frame.height = box.bottom - box.top + 1;

    // The changed indices that occur inside the box, and their new colours,
    // each colour once.
    std::array<bool, 256> inBox{};
    for (int y = box.top; y <= box.bottom; ++y) {
        const std::uint8_t* row = picture.pixels.data() + static_cast<std::size_t>(y) * kShownWidth;
        for (int x = box.left; x <= box.right; ++x)
            inBox[row[x]] = true;
    }
    std::array<std::uint8_t, 256> local{};
    std::vector<RgbQuad> colors;
    for (std::size_t i = 0; i < 256; ++i) {
        if (!changed[i] || !inBox[i])
            continue;
        const auto same = std::find_if(colors.begin(), colors.end(),
                                       [&](const RgbQuad& c) { return sameColor(c, after[i]); });
        local[i] = static_cast<std::uint8_t>(same - colors.begin());
        if (same == colors.end())
            colors.push_back(after[i]);
    }

    frame.pixels.reserve(static_cast<std::size_t>(frame.width) * static_cast<std::size_t>(frame.height));
    if (colors.size() == 256) {
        // No entry is left for transparency: the whole rectangle is drawn,
        // the unchanged pixels in their (same) colours.
        frame.colors.assign(after.begin(), after.end());
        for (int y = box.top; y <= box.bottom; ++y) {
            const std::uint8_t* row = picture.pixels.data() + static_cast<std::size_t>(y) * kShownWidth;
            frame.pixels.insert(frame.pixels.end(), row + box.left, row + box.right + 1);
        }
        return frame;
    }
    const auto clear = static_cast<std::uint8_t>(colors.size());
    frame.transparent = clear;
    for (std::size_t i = 0; i < 256; ++i)
        if (!changed[i])
            local[i] = clear;
    colors.resize(tableSize(colors.size() + 1));
    frame.colors = std::move(colors);
    for (int y = box.top; y <= box.bottom; ++y) {
        const std::uint8_t* row = picture.pixels.data() + static_cast<std::size_t>(y) * kShownWidth;
        for (int x = box.left; x <= box.right; ++x)
            frame.pixels.push_back(local[row[x]]);
    }
    return frame;
}

}  // namespace glimmerly
