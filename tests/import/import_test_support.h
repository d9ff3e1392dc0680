// SPDX-License-Identifier: GPL-3.0-or-later
// What the importer's tests share: pictures made in code and written as PNG,
// JPEG, GIF and BMP files, an independent look at the bitmap we wrote, and
// Pillow's look at it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "import/rgba_picture.h"

namespace glimmerly::test {

// A smooth 24-bit gradient over the whole colour cube.
RgbaPicture GradientPicture(std::int32_t width, std::int32_t height);
// Something like a photograph: overlapping soft shapes, shading and grain.
RgbaPicture PhotoLikePicture(std::int32_t width, std::int32_t height);
// A coloured disc on a transparent background (the lower-left corner is
// transparent), with a band of half-transparent pixels at its edge.
RgbaPicture DiscOnClearPicture(std::int32_t width, std::int32_t height);

// Written by stb_image_write: PNG (RGB), JPEG (quality 90), 32-bit BMP with alpha.
void WritePng(const std::string& path, const RgbaPicture& picture);
void WriteJpeg(const std::string& path, const RgbaPicture& picture);
void WriteBmp32(const std::string& path, const RgbaPicture& picture);
// Written by Pillow: a GIF whose pixels of alpha below 128 are its transparent colour.
bool WriteGifWithPillow(const std::string& path, const RgbaPicture& picture);

bool HavePillow();
bool HaveConvert();

// An 8-bit bitmap as its bytes say, read here without our reader: size,
// colour table as RGB, palette indices top row first.
struct IndexedFile {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::uint32_t infoSize = 0;
    std::uint16_t bitCount = 0;
    std::uint32_t compression = 0;
    std::vector<std::array<std::uint8_t, 3>> palette;
    std::vector<std::uint8_t> indices;
    std::array<std::uint8_t, 3> color(std::int32_t x, std::int32_t y) const
    {
        return palette[indices[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                               static_cast<std::size_t>(x)]];
    }
};
IndexedFile ReadIndexedFile(const std::string& path);
// The same file as Pillow reads it (mode "P"), or nothing when it could not.
std::optional<IndexedFile> ReadWithPillow(const std::string& path);

// Peak signal-to-noise ratio over the RGB of the opaque pixels of `source`.
double Psnr(const RgbaPicture& source, const IndexedFile& result);

// Names of the files in `folder`.
std::vector<std::string> FilesIn(const std::string& folder);

}  // namespace glimmerly::test
