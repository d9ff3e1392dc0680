// SPDX-License-Identifier: GPL-3.0-or-later
// The change from one tick to the next, cut down to what a GIF frame must
// carry. A tick changes colours by palette index, so the changed pixels are
// those whose index changed colour, and their rectangle is the union of the
// rectangles those indices occupy; the picture itself never changes. A GIF
// codes each pixel in as many bits as its table needs, so every table is cut
// to the colours its frame shows.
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

// The entry of `colors` showing `color`, added when it is not there yet.
std::uint8_t entryFor(std::vector<RgbQuad>& colors, const RgbQuad& color)
{
    const auto same = std::find_if(colors.begin(), colors.end(), [&](const RgbQuad& c) { return sameColor(c, color); });
    const auto entry = static_cast<std::uint8_t>(same - colors.begin());
    if (same == colors.end())
        colors.push_back(color);
    return entry;
}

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
    // Found on the stored pixels, then enlarged as the shape repeats them.
    for (int y = 0; y < kFullHeight; ++y) {
        const std::uint8_t* row = picture.stored.data() + static_cast<std::size_t>(y) * kFullWidth;
        for (int x = 0; x < kFullWidth; ++x) {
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
    const PixelRepeat repeat = RepeatFor(picture.shape);
    for (Box& box : where_)
        if (!box.empty())
            box = Box{box.left * repeat.across, box.top * repeat.down, (box.right + 1) * repeat.across - 1,
                      (box.bottom + 1) * repeat.down - 1};
}

// The whole picture, each index drawn as entry[index] of a table of
// `entries` colours.
AnimationFrame AnimationFrames::picture(const ColorTable& colors, const std::array<std::uint8_t, 256>& entry,
                                        std::size_t entries) const
{
    AnimationFrame frame;
    frame.width = picture_.width;
    frame.height = picture_.height;
    frame.colors.resize(tableSize(entries));
    frame.entries = static_cast<int>(entries);
    for (std::size_t i = 0; i < 256; ++i)
        if (!where_[i].empty())
            frame.colors[entry[i]] = colors[i];
    frame.pixels.resize(picture_.pixels.size());
    std::transform(picture_.pixels.begin(), picture_.pixels.end(), frame.pixels.begin(),
                   [&](std::uint8_t index) { return entry[index]; });
    return frame;
}

AnimationFrames::Change AnimationFrames::changeAt(std::uint64_t tick, const ColorTable& after) const
{
    // Each changed index that occurs in the picture gets its new colour in
    // the frame's table, each colour once.
    const ColorTable before = picture_.paletteAt(tick - 1);
    Change change;
    for (std::size_t i = 0; i < 256; ++i) {
        change.changed[i] = !sameColor(before[i], after[i]);
        if (where_[i].empty())
            continue;
        if (!change.changed[i]) {
            change.everyPixelChanges = false;
            continue;
        }
        change.box.add(where_[i]);
        change.local[i] = entryFor(change.colors, after[i]);
    }
    return change;
}

std::vector<RgbQuad> AnimationFrames::changedColors(std::uint64_t tick) const
{
    return changeAt(tick, picture_.paletteAt(tick)).colors;
}

AnimationFrame AnimationFrames::frame(std::uint64_t tick) const
{
    const ColorTable after = picture_.paletteAt(tick);
    // Each index the picture uses, by its rank among them.
    std::array<std::uint8_t, 256> rank{};
    std::size_t used = 0;
    for (std::size_t i = 0; i < 256; ++i)
        if (!where_[i].empty())
            rank[i] = static_cast<std::uint8_t>(used++);

    if (tick == 0) {
        // Indices of equal colour share one entry.
        std::vector<RgbQuad> distinct;
        std::array<std::uint8_t, 256> entry{};
        for (std::size_t i = 0; i < 256; ++i)
            if (!where_[i].empty())
                entry[i] = entryFor(distinct, after[i]);
        AnimationFrame frame = picture(after, entry, distinct.size());
        frame.rankedPixels = distinct.size() == used;
        return frame;
    }
    Change change = changeAt(tick, after);
    Box& box = change.box;
    std::vector<RgbQuad>& colors = change.colors;
    std::array<std::uint8_t, 256>& local = change.local;
    const std::array<bool, 256>& changed = change.changed;
    AnimationFrame frame;
    if (box.empty()) {
        frame.width = 1;
        frame.height = 1;
        frame.colors.resize(2);
        frame.entries = 1;
        frame.transparent = 0;
        frame.pixels = {0};
        return frame;
    }
    // Every pixel changing, each index to a colour of its own: the frame is
    // the picture in the order of its indices, the same pixels every time.
    if (change.everyPixelChanges && colors.size() == used) {
        frame = picture(after, rank, used);
        frame.rankedPixels = true;
        return frame;
    }
    frame.left = box.left;
    frame.top = box.top;
    frame.width = box.right - box.left + 1;
    frame.height = box.bottom - box.top + 1;

    // Pixels inside the rectangle that keep their colour are transparent;
    // there is always an entry to spare for that, since not every index
    // changed. Only when some pixel is so drawn does the entry stay.
    const auto clear = static_cast<std::uint8_t>(colors.size());
    for (std::size_t i = 0; i < 256; ++i)
        if (!changed[i])
            local[i] = clear;
    const auto width = static_cast<std::size_t>(frame.width);
    const auto shownWidth = static_cast<std::size_t>(picture_.width);
    frame.pixels.resize(width * static_cast<std::size_t>(frame.height));
    std::uint8_t* out = frame.pixels.data();
    bool keeps = false;
    for (int y = box.top; y <= box.bottom; ++y, out += width) {
        const std::uint8_t* row = picture_.pixels.data() + static_cast<std::size_t>(y) * shownWidth + box.left;
        for (std::size_t x = 0; x < width; ++x) {
            out[x] = local[row[x]];
            keeps |= out[x] == clear;
        }
    }
    if (keeps) {
        frame.transparent = clear;
        colors.resize(colors.size() + 1);
    }
    frame.entries = static_cast<int>(colors.size());
    colors.resize(tableSize(colors.size()));
    frame.colors = std::move(colors);
    return frame;
}

}  // namespace glimmerly
