// SPDX-License-Identifier: GPL-3.0-or-later
// A logo as it is shown: the 320x400 picture enlarged to the screen's shape
// (doubled in width to 640x400, or each pixel 5 wide and 3 tall to the
// 1600x1200 of a 4:3 monitor), top row first, one palette index per pixel,
// built once from the file; with the colours it shows at any tick.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "slots/bitmap_file.h"
#include "slots/screen_shape.h"

namespace glimmerly {

constexpr int kShownWidth = 640;
constexpr int kShownHeight = 400;

// How many times each stored pixel is repeated across and down.
struct PixelRepeat {
    int across = 2;
    int down = 1;
};
PixelRepeat RepeatFor(ScreenShape shape);

struct LogoPicture {
    std::string fileName;
    ColorTable palette{};  // as loaded; the rotation starts from it
    int firstCycled = 0;   // entries firstCycled..255 cycle
    ScreenShape shape = ScreenShape::Wide640x400;
    int width = kShownWidth;  // of the shown picture, in pixels
    int height = kShownHeight;
    // The 320x400 stored pixels, row by row from the top.
    std::vector<std::uint8_t> stored;
    // width * height palette indices, row by row from the top; each stored
    // pixel repeated as the shape wants.
    std::vector<std::uint8_t> pixels;

    // The same picture as `other` shape shows it, from the same stored pixels.
    LogoPicture inShape(ScreenShape other) const;

    // The colour table at `tick` ticks after loading.
    ColorTable paletteAt(std::uint64_t tick) const;
    // Ticks in one whole cycle (1 when nothing visibly moves).
    int cycleLength() const;
    std::uint8_t indexAt(int x, int y) const
    {
        return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)];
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
LogoPictureLoad LoadLogoPicture(const std::string& path, ScreenShape shape = ScreenShape::Wide640x400);

// Reads any 320x400 256-colour uncompressed bitmap as a screen shows it,
// under any name and whatever its header values beyond those: an animated
// logo (its colours at tick 0), or a still start-up or shut-down screen
// (nothing cycles). This is every file the logo's MIME type claims, so that
// the thumbnailer draws each of them. Another file is refused with the
// bitmap reader's message or, for another size or depth, "<path> is not a
// 320x400 256-color screen". A short or unreadable file throws IoError.
LogoPictureLoad LoadScreenPicture(const std::string& path, ScreenShape shape = ScreenShape::Wide640x400);

// The stored pixels (320x400, top row first) each repeated as `repeat` says.
std::vector<std::uint8_t> RepeatPixels(const std::vector<std::uint8_t>& stored, PixelRepeat repeat);

}  // namespace glimmerly
