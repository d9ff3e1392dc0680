// Whole-picture helpers for the logo and reduction tests: a bitmap's stored
// bytes held entirely in memory, the expected bytes of a finished 320x400
// file built field by field, and the outside readers (Pillow, ImageMagick)
// that must see the same palette and pixels as we wrote.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "slots/bitmap_file.h"

namespace glimmerly::test {

// A bitmap's pixel data as stored: rows bottom-up, each `stride` bytes
// long including its filler bytes.
struct StoredPicture {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int64_t stride = 0;
    std::vector<std::uint8_t> bytes;
    ColorTable palette{};  // entries the file does not supply are zero

    // Byte `column` (0 to stride-1) of the row `fromTop` rows below the top.
    std::uint8_t at(std::int64_t column, std::int64_t fromTop) const
    {
        return bytes[static_cast<std::size_t>((height - 1 - fromTop) * stride + column)];
    }
};
// Reads the whole file, decoding the headers by hand.
StoredPicture LoadStoredPicture(const std::string& path);

// A 320x400 picture, index [fromTop * 320 + column].
using Canvas = std::vector<std::uint8_t>;
Canvas BlankCanvas(std::uint8_t fill = 0);

// The header values of a finished file; bfSize 129078 and bfOffBits 1078
// are always what our writers put in.
struct FinishedHeader {
    std::uint16_t reserved1 = 0;
    std::uint16_t reserved2 = 0;
    std::uint32_t biSize = 40;
    std::uint16_t planes = 1;
    std::uint16_t bitCount = 8;
    std::uint32_t compression = 0;
    std::uint32_t sizeImage = 0;
    std::int32_t xPels = 3790;
    std::int32_t yPels = 3780;
    std::int32_t clrUsed = 0;
    std::int32_t clrImportant = 0;
};

// The 129078 bytes of a finished file: headers, 256 palette entries as
// given (reserved bytes included), then the canvas bottom row first.
std::vector<std::uint8_t> FinishedFile(const FinishedHeader& header, const ColorTable& palette, const Canvas& canvas);

// Index of the first differing byte, described, or "" when equal.
std::string FirstDifference(const std::vector<std::uint8_t>& actual, const std::vector<std::uint8_t>& expected);

// What the outside readers make of `path`, compared with the palette and
// picture written: "" when every present reader agrees, else what differed.
// `missing` names the readers that are not installed.
struct OutsideCheck {
    std::string problems;
    std::vector<std::string> missing;
};
OutsideCheck CheckWithOutsideReaders(const std::string& path, const ColorTable& palette, const Canvas& canvas);
bool HavePillow();
bool HaveMagick();

}  // namespace glimmerly::test
