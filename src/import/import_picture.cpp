// SPDX-License-Identifier: GPL-3.0-or-later
// ImportedPicture and ImportPicture: fit, quantize, place in the border, write.
#include "import/import_picture.h"

#include "import/fit_to_logo.h"
#include "import/write_indexed_bitmap.h"

namespace glimmerly {
namespace {

// The fitted picture in the middle of a 320x400 bitmap. Only the picture's
// own pixels are quantized: the border takes an entry they already have.
IndexedPicture PlaceInLogo(const IndexedPicture& fitted, const LogoFit& fit)
{
    IndexedPicture logo;
    logo.width = kFullWidth;
    logo.height = kFullHeight;
    logo.palette = fitted.palette;
    logo.paletteSize = fitted.paletteSize;
    logo.transparentIndex = fitted.transparentIndex;
    const std::uint8_t border = fitted.transparentIndex >= 0 ? static_cast<std::uint8_t>(fitted.transparentIndex)
                                                             : fitted.darkestIndex();
    logo.indices.assign(std::size_t{kFullWidth} * kFullHeight, border);
    for (std::int32_t y = 0; y < fit.height; ++y)
        for (std::int32_t x = 0; x < fit.width; ++x)
            logo.indices[static_cast<std::size_t>(fit.top + y) * kFullWidth + static_cast<std::size_t>(fit.left + x)] =
                fitted.at(x, y);
    return logo;
}

}  // namespace

IndexedPicture ImportedPicture(const RgbaView& picture, const ImportOptions& options)
{
    CheckRgbaView(picture);
    if (!options.fit)
        return QuantizePicture(picture, options.colors, options.dither);
    const LogoFit fit = FitToLogo(picture.width, picture.height);
    const RgbaPicture scaled = ResamplePicture(picture, fit.width, fit.height);
    return PlaceInLogo(QuantizePicture(scaled.view(), options.colors, options.dither), fit);
}

ImportSummary ImportPicture(const RgbaView& picture, const std::string& target, const ImportOptions& options)
{
    const IndexedPicture indexed = ImportedPicture(picture, options);
    WriteIndexedBitmap(indexed, target);
    return ImportSummary{indexed.width, indexed.height, indexed.colorsUsed()};
}

}  // namespace glimmerly
