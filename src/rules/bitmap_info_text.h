// SPDX-License-Identifier: GPL-3.0-or-later
// The texts of the bitmap information dialog: numbers, the bold marks for
// values that already match a finished logo, the size-adjustment sentence
// and the shortened path. Pure functions; the dialog only shows them.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "logo/tile_chop.h"
#include "slots/bitmap_file.h"

namespace glimmerly {

// A whole number with `separator` between groups of three digits.
std::string FormatThousands(std::int64_t value, const std::string& separator);

// `path` shortened step by step ("/.../dirs/", then fewer dirs, then the
// name alone) until `textWidth` of it is at most `maxWidth`.
std::string ShortenPath(const std::string& path, int maxWidth, const std::function<int(const std::string&)>& textWidth);

// Everything the dialog's value labels show; `bold*` tells which values
// already equal those of a finished 320x400 logo file.
struct BitmapInfoTexts {
    std::string bfSize, bfOffBits;
    std::string biWidth, biHeight, biSizeImage, biClrUsed, biClrImportant;
    std::string colorsPresent;  // empty when the bitmap was not counted
    std::string status;         // the size-adjustment sentence
    bool boldBfSize = false, boldBfOffBits = false;
    bool boldBiWidth = false, boldBiHeight = false, boldBiSizeImage = false, boldBiClrUsed = false;
};

BitmapInfoTexts DescribeBitmap(const BitmapFileHeader& fileHeader, const BitmapInfoHeader& infoHeader,
                               std::int32_t colorsPresent, const std::string& thousandsSeparator);

}  // namespace glimmerly
