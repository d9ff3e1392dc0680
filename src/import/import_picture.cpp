// SPDX-License-Identifier: GPL-3.0-or-later
// ImportedPicture and ImportPicture: fit, quantize, place in the border, write.
#include "import/import_picture.h"

#include <cmath>

#include "import/fit_to_logo.h"
#include "import/write_indexed_bitmap.h"

namespace glimmerly {
namespace {

// Turns RGBA pixels into an indexed picture and writes it as a bitmap. All entry points meet in
// Imported, which either quantizes the picture at its own size or fits it: resample, quantize with
// an entry kept for the border, then copy into a 320x400 field of that entry. A single pixel with
// alpha below kOpaqueAlpha is enough to make the border share the transparent entry. Cancelling is
// passed down to the quantizer.
bool AnyTransparent(const RgbaView& picture)
{
    for (std::int32_t y = 0; y < picture.height; ++y)
        for (std::int32_t x = 0; x < picture.width; ++x)
            if (picture.pixel(x, y)[3] < kOpaqueAlpha)
                return true;
    return false;
}

// One entry for the whole picture: its mean colour.
IndexedPicture OneColor(const RgbaView& picture)
{
    double sum[3] = {0, 0, 0};
    for (std::int32_t y = 0; y < picture.height; ++y)
        for (std::int32_t x = 0; x < picture.width; ++x)
            for (int c = 0; c < 3; ++c)
                sum[c] += picture.pixel(x, y)[c];
    // The picture must have at least one pixel; FitToLogo's minimum size of 1x1 sees to that. The
    // cast makes the product a double, so it cannot overflow an int.
    const double n = static_cast<double>(picture.width) * picture.height;
    IndexedPicture out;
    out.width = picture.width;
    out.height = picture.height;
    out.paletteSize = 1;
    out.palette[0].rgbRed = static_cast<std::uint8_t>(std::lround(sum[0] / n));
    out.palette[0].rgbGreen = static_cast<std::uint8_t>(std::lround(sum[1] / n));
    out.palette[0].rgbBlue = static_cast<std::uint8_t>(std::lround(sum[2] / n));
    out.indices.assign(static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height), 0);
    return out;
}

// The fitted picture quantized with an entry left over for the border: the
// transparent one when it has transparent pixels (they and the border are
// alike), else a black entry of its own after the picture's colors - 1.
IndexedPicture QuantizeForLogo(const RgbaView& picture, int colors, bool dither, const std::atomic<bool>* cancel)
{
    // A count out of range is passed on as it is, because kMaxImportColors + 1 less the border's
    // entry would look valid.
    if (colors < kMinImportColors || colors > kMaxImportColors || AnyTransparent(picture)) {
        IndexedPicture out = QuantizePicture(picture, colors, dither, cancel);
        out.borderIndex = out.transparentIndex;
        return out;
    }
    // With 16 colours the picture gets at most 15. If it uses 9 of them, the border becomes entry
    // 9 and the palette has 10. At kMinImportColors one fewer would be too few to quantize, so the
    // picture becomes its mean colour.
    IndexedPicture out = colors - 1 >= kMinImportColors ? QuantizePicture(picture, colors - 1, dither, cancel)
                                                        : OneColor(picture);
    out.borderIndex = out.paletteSize;
    out.palette[static_cast<std::size_t>(out.paletteSize)] = RgbQuad{};
    ++out.paletteSize;
    return out;
}

// The fitted picture in the middle of a 320x400 bitmap.
IndexedPicture PlaceInLogo(const IndexedPicture& fitted, const LogoFit& fit)
{
    IndexedPicture logo;
    logo.width = kFullWidth;
    logo.height = kFullHeight;
    logo.palette = fitted.palette;
    logo.paletteSize = fitted.paletteSize;
    logo.transparentIndex = fitted.transparentIndex;
    logo.borderIndex = fitted.borderIndex;
    // Everything starts as border and the picture is laid over it. `fitted` must measure exactly
    // fit.width by fit.height: a square picture at 640x400 becomes 200x400 and covers columns 60
    // to 259.
    logo.indices.assign(std::size_t{kFullWidth} * kFullHeight, static_cast<std::uint8_t>(fitted.borderIndex));
    for (std::int32_t y = 0; y < fit.height; ++y)
        for (std::int32_t x = 0; x < fit.width; ++x)
            logo.indices[static_cast<std::size_t>(fit.top + y) * kFullWidth + static_cast<std::size_t>(fit.left + x)] =
                fitted.at(x, y);
    return logo;
}

IndexedPicture Imported(const RgbaView& picture, PictureSize full, const ImportOptions& options,
                        const std::atomic<bool>* cancel)
{
    CheckRgbaView(picture);
    if (!options.fit)
        return QuantizePicture(picture, options.colors, options.dither, cancel);
    // A picture decoded reduced was reduced for the 640x400 fit, which is
    // never smaller than 3/5 of the 4:3 one: it keeps more than enough.
    const LogoFit fit = FitToLogo(full.width, full.height, options.shape, options.fitRows);
    // Scaling comes before quantizing because it blends neighbouring colours, which palette
    // indices cannot do.
    const RgbaPicture scaled = ResamplePicture(picture, fit.width, fit.height);
    return PlaceInLogo(QuantizeForLogo(scaled.view(), options.colors, options.dither, cancel), fit);
}

}  // namespace

IndexedPicture ImportedPicture(const RgbaView& picture, const ImportOptions& options)
{
    return Imported(picture, {picture.width, picture.height}, options, nullptr);
}

IndexedPicture ImportedPicture(const DecodedPicture& picture, const ImportOptions& options,
                               const std::atomic<bool>* cancel)
{
    return Imported(picture.pixels.view(), picture.full, options, cancel);
}

IndexedPicture ImportPictureFile(const std::string& source, const ImportOptions& options,
                                 const std::atomic<bool>* cancel)
{
    // Decoding happens before ImportDecodedPicture is entered, so the decoder's own refusals do
    // not get the prefix added there.
    return ImportDecodedPicture(source, DecodePicture(source, options.fit, cancel), options, cancel);
}

IndexedPicture ImportDecodedPicture(const std::string& source, const DecodedPicture& decoded,
                                    const ImportOptions& options, const std::atomic<bool>* cancel)
{
    try {
        return ImportedPicture(decoded, options, cancel);
    } catch (const ImportCancelled&) {
        throw;
    } catch (const ImportRefused& e) {
        throw ImportRefused(source + ": " + e.what());
    }
}

ImportSummary WriteImportedPicture(const IndexedPicture& picture, const std::string& target)
{
    // If writing throws, no summary is returned.
    WriteIndexedBitmap(picture, target);
    return ImportSummary{picture.width, picture.height, picture.colorsUsed()};
}

ImportSummary ImportPicture(const RgbaView& picture, const std::string& target, const ImportOptions& options)
{
    return WriteImportedPicture(ImportedPicture(picture, options), target);
}

}  // namespace glimmerly
