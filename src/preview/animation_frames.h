// SPDX-License-Identifier: GPL-3.0-or-later
// What each frame of an exported animation carries, as small as it can be
// made: the first frame the whole picture in a table of just the colours
// it shows; every later one only the rectangle around the pixels whose
// colour the tick changed, in a table of just their new colours, with a
// transparent index wherever a pixel inside it keeps its colour.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "preview/logo_picture.h"

namespace glimmerly {

struct AnimationFrame {
    // Where the frame lies on the shown picture.
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    // The frame's own colour table; its size is the smallest power of two
    // from 2 to 256 that holds the entries the pixels use (padded with
    // black), as the GIF format wants.
    std::vector<RgbQuad> colors;
    // How many entries of `colors` the pixels use; the transparent one,
    // when there is one, is the last of them.
    int entries = 0;
    // The entry of `colors` that lets the frame below show through.
    std::optional<std::uint8_t> transparent;
    // width * height entries of `colors`, row by row from the top.
    std::vector<std::uint8_t> pixels;
    // The frame is the whole picture with each palette index the picture
    // uses renamed to its rank among them, and no transparency: every such
    // frame has the same pixels, so an encoder may reuse their coding.
    bool rankedPixels = false;
};

// The frames of one cycle of `picture`, which must outlive this object.
// Where each palette index occurs is found once, so a frame costs one pass
// over its rectangle.
class AnimationFrames {
public:
    explicit AnimationFrames(const LogoPicture& picture);

    // Frames in one cycle: picture.cycleLength().
    int count() const { return picture_.cycleLength(); }

    // Frame `tick` (0 <= tick < count()): drawn over frames 0 to tick-1, it
    // shows the picture exactly in the colours of that tick. A tick that
    // changes no pixel gives one transparent pixel, so that the frame still
    // takes its share of the time.
    AnimationFrame frame(std::uint64_t tick) const;

    // The colours frame `tick` (0 < tick < count()) shows, without making
    // it: those of the table of frame(tick) but the transparent entry.
    std::vector<RgbQuad> changedColors(std::uint64_t tick) const;

private:
    struct Box {
        int left = 1 << 30;
        int top = 1 << 30;
        int right = -1;  // inclusive; -1: empty
        int bottom = -1;
        bool empty() const { return right < 0; }
        void add(const Box& other);
    };

    struct Change {
        Box box;                                // around the pixels whose colour changes
        std::vector<RgbQuad> colors;            // their new colours, each once
        std::array<std::uint8_t, 256> local{};  // each changed index's entry of `colors`
        std::array<bool, 256> changed{};
        bool everyPixelChanges = true;
    };
    Change changeAt(std::uint64_t tick, const ColorTable& after) const;

    AnimationFrame picture(const ColorTable& colors, const std::array<std::uint8_t, 256>& entry,
                           std::size_t entries) const;

    const LogoPicture& picture_;
    std::array<Box, 256> where_;  // the shown pixels of each palette index
};

}  // namespace glimmerly
