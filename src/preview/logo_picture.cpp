// SPDX-License-Identifier: GPL-3.0-or-later
// Loading a logo for showing: the preview's header checks, then the stored
// rows, bottom row first in the file, turned over and enlarged to the shape.
#include "preview/logo_picture.h"

#include <algorithm>

#include "logo/logo_format.h"
#include "platform/binary_file.h"
#include "platform/text.h"
#include "preview/palette_cycle.h"

namespace glimmerly {

ColorTable LogoPicture::paletteAt(std::uint64_t tick) const { return PaletteAtTick(palette, firstCycled, tick); }

int LogoPicture::cycleLength() const { return CycleLength(firstCycled); }

PixelRepeat RepeatFor(ScreenShape shape)
{
    return shape == ScreenShape::Monitor4x3 ? PixelRepeat{5, 3} : PixelRepeat{2, 1};
}

std::vector<std::uint8_t> RepeatPixels(const std::vector<std::uint8_t>& stored, PixelRepeat repeat)
{
    constexpr std::size_t width = kFullWidth;
    const auto across = static_cast<std::size_t>(repeat.across);
    const auto down = static_cast<std::size_t>(repeat.down);
    const std::size_t shownWidth = width * across;
    std::vector<std::uint8_t> pixels(shownWidth * kFullHeight * down);
    for (std::size_t y = 0; y < kFullHeight; ++y) {
        const std::uint8_t* row = stored.data() + y * width;
        std::uint8_t* shown = pixels.data() + y * down * shownWidth;
        for (std::size_t x = 0; x < width; ++x)
            for (std::size_t i = 0; i < across; ++i)
                shown[x * across + i] = row[x];
        for (std::size_t copy = 1; copy < down; ++copy)
            std::copy(shown, shown + shownWidth, shown + copy * shownWidth);
    }
    return pixels;
}

namespace {

// Sets the shown pixels and their size from the stored ones.
void ShowIn(LogoPicture& picture, ScreenShape shape)
{
    picture.shape = shape;
    const PixelRepeat repeat = RepeatFor(shape);
    picture.width = kFullWidth * repeat.across;
    picture.height = kFullHeight * repeat.down;
    picture.pixels = RepeatPixels(picture.stored, repeat);
}

}  // namespace

LogoPicture LogoPicture::inShape(ScreenShape other) const
{
    LogoPicture picture;
    picture.fileName = fileName;
    picture.palette = palette;
    picture.firstCycled = firstCycled;
    picture.stored = stored;
    ShowIn(picture, other);
    return picture;
}

namespace {

// The picture of a checked slot: the stored rows read in one go (the 128000
// bytes stand at the pixel data offset, and a file that shrank since the
// check ends in "Read beyond end of file"), turned top row first.
LogoPicture PictureOf(const std::string& path, const TBitmapStuff& slot, int firstCycled, ScreenShape shape)
{
    LogoPicture picture;
    picture.fileName = path;
    picture.palette = slot.Palette;
    picture.firstCycled = firstCycled;

    std::vector<std::uint8_t> stored(kFinishedImageSize);
    InputFile in(path);
    in.readAt(slot.FileHeader.bfOffBits, stored);
    in.close();

    constexpr std::size_t width = kFullWidth;
    constexpr std::size_t height = kFullHeight;
    picture.stored.resize(width * height);
    for (std::size_t fromTop = 0; fromTop < height; ++fromTop) {
        const std::uint8_t* row = stored.data() + (height - 1 - fromTop) * width;
        std::copy(row, row + width, picture.stored.data() + fromTop * width);
    }
    ShowIn(picture, shape);
    return picture;
}

}  // namespace

LogoPictureLoad LoadLogoPicture(const std::string& path, ScreenShape shape)
{
    LogoPictureLoad load;
    LogoCheck check = CheckLogo(path, LogoCheckLevel::Preview);
    if (!check.accepted()) {
        load.messages = std::move(check.messages);
        return load;
    }
    const TBitmapStuff& slot = *check.slot;
    load.picture = PictureOf(path, slot, FirstCycledEntry(slot.InfoHeader.biClrImportant), shape);
    return load;
}

LogoPictureLoad LoadScreenPicture(const std::string& path, ScreenShape shape)
{
    LogoPictureLoad load;
    TBitmapStuff slot;
    if (const auto refused = ReadBitmap(path, slot)) {
        load.messages = {*refused};
        return load;
    }
    // The reader has taken only uncompressed 8-bit bitmaps with a Windows
    // header; full size is the rest of what the MIME type matches. The
    // name and the colour counts, which make a slot's status, matter not.
    if (slot.Status == stMustResize) {
        load.messages = {ShownName(path) + " is not a " + std::to_string(kFullWidth) + "x" +
                         std::to_string(kFullHeight) + " 256-color screen"};
        return load;
    }
    // An animated logo under another name cycles as it would as LOGO.SYS; in
    // a still screen only the last entry "cycles", with itself.
    const int firstCycled = slot.InfoHeader.biClrImportant > 0 ? FirstCycledEntry(slot.InfoHeader.biClrImportant) : 255;
    load.picture = PictureOf(path, slot, firstCycled, shape);
    return load;
}

}  // namespace glimmerly
