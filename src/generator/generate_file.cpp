// SPDX-License-Identifier: GPL-3.0-or-later
// GenerateFile: headers and gradient first, then the pixels, rendered whole
// in memory on every core (128000 bytes) and written in one go.
#include "generator/generate_file.h"

#include "generator/gradient_palette.h"
#include "generator/random_below.h"
#include "generator/render_picture.h"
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
    RequireRenderable(settings);
    const ColorTable palette =
        GradientPalette(settings.gradient, settings.colors, settings.color1, settings.color2, settings.color3);
    ReplaceFile(TempFileName(FileName), FileName, [&](OutputFile& out) {
        WriteBitmapHeaders(out, GeneratedFileHeader(), GeneratedInfoHeader(), palette);
        // Rendered only once the file is open, so a file that cannot be
        // created leaves RandomState where it was (a later write failure
        // comes after the random shapes have drawn their numbers).
        out.write(RenderPicture(settings, RandomState));
    });
}

}  // namespace glimmerly
