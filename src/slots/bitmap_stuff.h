// SPDX-License-Identifier: GPL-3.0-or-later
// The bitmap slot record: what the program knows of one of its three working
// bitmaps (animation, static, logo). A slot never holds pixels; every
// operation that needs them reads the slot's file again.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "slots/bitmap_file.h"

namespace glimmerly {

// How far a bitmap is from a finished logo; compared by order.
enum TBitmapStatus : std::uint8_t {
    stEmpty = 0,
    stMustResize = 1,
    stFullSize = 2,
    stStillLogo = 3,
    stAnimatedLogo = 4,
};

const char* StatusName(TBitmapStatus status);

struct TBitmapStuff {
    std::string FileName;  // empty: the slot is empty
    BitmapFileHeader FileHeader{};
    BitmapInfoHeader InfoHeader{};
    ColorTable Palette{};
    std::array<std::int32_t, 256> PixelCounts{};
    std::int32_t ColorsPresent = 0;  // -1: not counted, the bitmap must be resized first
    TBitmapStatus Status = stEmpty;
    // Where the colour table stands in the file: 54, or after the longer
    // information header of bitmaps written by today's editors. Whoever
    // rewrites the colour table in place writes it here.
    std::int64_t ColorTableOffset = 54;
};

// "320x400", "640x480" and so on, for the messages that refuse a bitmap of
// the wrong size; "320x400 with 2 planes" for an odd plane count.
std::string SizeText(const TBitmapStuff& slot);

// "Uses %d colors": what the window and the command line say of a bitmap's colours.
std::string UsesColorsText(std::int32_t colors);

// Reads and checks `fileName` into `slot`. Returns the message to show when
// the file is refused (the slot's Status is then stEmpty and its FileName
// unchanged), or nothing when it was read. The file goes through the one
// bitmap reader first, so a damaged file gets its reason here as in the
// import; `importable`, when given, is set to whether the refused file is a
// bitmap the import reads (another depth, compression, header or row order).
std::optional<std::string> ReadBitmap(const std::string& fileName, TBitmapStuff& slot, bool* importable = nullptr);

// Whether ReadBitmap accepts `fileName`, found without reading the pixels
// of a bitmap the slots do not take (which the import, taking it instead,
// reads once itself).
bool SlotsTakeBitmap(const std::string& fileName);

// Counts the palette indices used by the 320x400 image of the slot's file
// into PixelCounts and ColorsPresent. Throws IoError when the pixel data is
// short or unreadable; the slot is then unchanged.
void CountColors(TBitmapStuff& slot);

// The palette index of the first stored pixel (the lower-left one).
std::uint8_t FirstPixelIndex(const std::string& fileName);

}  // namespace glimmerly
