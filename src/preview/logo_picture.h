// SPDX-License-Identifier: GPL-3.0-or-later
// A logo as it is shown: the 320x400 picture doubled in width to 640x400,
// top row first, one palette index per pixel, built once from the file;
// with the colours it shows at any tick.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "slots/bitmap_file.h"

namespace glimmerly {

constexpr int kShownWidth = 640;
constexpr int kShownHeight = 400;

struct LogoPicture {
    std::string fileName;
    ColorTable palette{};  // as loaded; the rotation starts from it
    int firstCycled = 0;   // entries firstCycled..255 cycle
    // kShownWidth * kShownHeight palette indices, row by row from the top;
    // each stored pixel appears twice side by side.
    std::vector<std::uint8_t> pixels;

    // The colour table at `tick` ticks after loading.
    ColorTable paletteAt(std::uint64_t tick) const;
    // Ticks in one whole cycle (1 when nothing visibly moves).
    int cycleLength() const;
    std::uint8_t indexAt(int x, int y) const
    {
        return pixels[static_cast<std::size_t>(y) * kShownWidth + static_cast<std::size_t>(x)];
    }
};

struct LogoPictureLoad {
    std::optional<LogoPicture> picture;  // set when the file was accepted
    std::vector<std::string> messages;   // else the messages to show, one box each
    bool accepted() const { return picture.has_value(); }
};

// Reads the logo `path` as the preview shows it. A file that is not an
// animated logo, or whose headers the preview cannot show, is refused with
// the logo check's messages (each names the file). A file that cannot be
// read, or is shorter than its pixels, throws IoError.
LogoPictureLoad LoadLogoPicture(const std::string& path);

}  // namespace glimmerly
