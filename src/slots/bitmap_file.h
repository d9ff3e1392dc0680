// SPDX-License-Identifier: GPL-3.0-or-later
// The 8-bit Windows bitmap file: its two headers and colour table, and the
// finished 320x400 layout that every writer of the program produces.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "platform/binary_file.h"

namespace glimmerly {

struct BitmapFileHeader {
    std::uint16_t bfType = 0;
    std::uint32_t bfSize = 0;
    std::uint16_t bfReserved1 = 0;
    std::uint16_t bfReserved2 = 0;
    std::uint32_t bfOffBits = 0;

    static constexpr std::size_t kSize = 14;
    static BitmapFileHeader decode(std::span<const std::uint8_t, kSize> bytes);
    std::array<std::uint8_t, kSize> encode() const;
    bool operator==(const BitmapFileHeader&) const = default;
};

struct BitmapInfoHeader {
    std::uint32_t biSize = 0;
    std::int32_t biWidth = 0;
    std::int32_t biHeight = 0;
    std::uint16_t biPlanes = 0;
    std::uint16_t biBitCount = 0;
    std::uint32_t biCompression = 0;
    std::uint32_t biSizeImage = 0;
    std::int32_t biXPelsPerMeter = 0;
    std::int32_t biYPelsPerMeter = 0;
    std::int32_t biClrUsed = 0;
    std::int32_t biClrImportant = 0;

    static constexpr std::size_t kSize = 40;
    static BitmapInfoHeader decode(std::span<const std::uint8_t, kSize> bytes);
    std::array<std::uint8_t, kSize> encode() const;
    bool operator==(const BitmapInfoHeader&) const = default;
};

struct RgbQuad {
    std::uint8_t rgbBlue = 0;
    std::uint8_t rgbGreen = 0;
    std::uint8_t rgbRed = 0;
    std::uint8_t rgbReserved = 0;
    bool operator==(const RgbQuad&) const = default;
};

constexpr std::size_t kColorTableEntries = 256;
using ColorTable = std::array<RgbQuad, kColorTableEntries>;

constexpr std::uint16_t kBitmapSignature = 0x4D42;  // "BM"
constexpr int kFullWidth = 320;
constexpr int kFullHeight = 400;
constexpr std::uint32_t kColorTableSize = kColorTableEntries * 4;
constexpr std::uint32_t kFinishedOffBits = 14 + 40 + kColorTableSize;               // 1078
constexpr std::uint32_t kFinishedImageSize = kFullWidth * kFullHeight;              // 128000
constexpr std::uint32_t kFinishedFileSize = kFinishedOffBits + kFinishedImageSize;  // 129078

// Resolution fields of every 320x400 file made from another bitmap (the
// horizontal one differs on purpose: that is what start-up logos in the wild
// carry).
constexpr std::int32_t kLogoXPelsPerMeter = 3790;
constexpr std::int32_t kLogoYPelsPerMeter = 3780;

// The size rule of tiling and centring: a bitmap of at most 320x200 has its
// height doubled, every other size its width halved (the logo's pixels are
// twice as wide as high).
constexpr bool DoublesHeight(std::int32_t width, std::int32_t height)
{
    return width <= kFullWidth && height <= kFullHeight / 2;
}

struct FinishedHeaders {
    BitmapFileHeader file;
    BitmapInfoHeader info;
};

// The headers of a finished 320x400 file made from a bitmap with these
// headers: sizes, offset, dimensions, colours-used and resolution as every
// writer puts them; the other fields are taken over.
FinishedHeaders FinishedHeadersFrom(const BitmapFileHeader& fileHeader, const BitmapInfoHeader& infoHeader);

// Entries in the file's colour table, as the reader takes them: biClrUsed,
// or 2 to the bit count when that is 0 or less; never more than 256.
std::size_t ColorTableEntries(const BitmapInfoHeader& infoHeader);

// Palette entries as they stand in a file: blue, green, red, reserved.
ColorTable DecodePalette(std::span<const std::uint8_t> bytes);
std::array<std::uint8_t, kColorTableSize> EncodePalette(const ColorTable& palette);

// Writes the 14 + 40 + 1024 bytes that start every finished 320x400 file.
void WriteBitmapHeaders(OutputFile& out, const BitmapFileHeader& fileHeader, const BitmapInfoHeader& infoHeader,
                        const ColorTable& palette);

// Bytes of one stored row: the width rounded up to whole 4-byte groups.
std::int64_t StoredRowSize(std::int32_t width);

}  // namespace glimmerly
