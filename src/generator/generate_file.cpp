// SPDX-License-Identifier: GPL-3.0-or-later
// GenerateFile: headers and gradient first, then the pixels row by row, so
// no more than one 320-byte row is ever held.
#include "generator/generate_file.h"

#include <array>
#include <cstdint>
#include <stdexcept>

#include "generator/gradient_palette.h"
#include "generator/pixel_value.h"
#include "platform/replace_file.h"

namespace glimmerly {

BitmapFileHeader GeneratedFileHeader()
{
    BitmapFileHeader h;
    h.bfType = kBitmapSignature;
    h.bfSize = kFinishedFileSize;
    h.bfOffBits = kFinishedOffBits;
    return h;
}

BitmapInfoHeader GeneratedInfoHeader()
{
    BitmapInfoHeader h;
    h.biSize = BitmapInfoHeader::kSize;
    h.biWidth = kFullWidth;
    h.biHeight = kFullHeight;
    h.biPlanes = 1;
    h.biBitCount = 8;
    h.biCompression = 0;
    h.biSizeImage = 0;
    h.biXPelsPerMeter = 3780;
    h.biYPelsPerMeter = 3790;  // not 3780: generated files have always said so
    return h;
}

void GenerateFile(const std::string& FileName, const GenSettings& settings)
{
    if (!ColorsInRange(settings.colors))
        throw std::invalid_argument("the number of colours must be 4 to 64 in steps of 4");
    if (!WidthInRange(settings.width))
        throw std::invalid_argument("the band width must be 1 to 8");

    const ColorTable palette = GradientPalette(settings.gradient, settings.colors, settings.color1,
                                               settings.color2, settings.color3);
    ReplaceFile(TempFileName(FileName), FileName, [&](OutputFile& out) {
        WriteBitmapHeaders(out, GeneratedFileHeader(), GeneratedInfoHeader(), palette);
        std::array<std::uint8_t, kFullWidth> row{};
        for (std::int32_t R = 0; R < kFullHeight; ++R) {
            for (std::int32_t C = 0; C < kFullWidth; ++C) {
                const std::int32_t colorNumber =
                    PixelValue(R, C, settings.shape, settings.direction, settings.colors, settings.width);
                row[static_cast<std::size_t>(C)] = static_cast<std::uint8_t>(9 + colorNumber);
            }
            out.write(row);
        }
    });
}

}  // namespace glimmerly
