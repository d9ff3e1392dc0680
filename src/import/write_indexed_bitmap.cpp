// SPDX-License-Identifier: GPL-3.0-or-later
// WriteIndexedBitmap: the headers through the bitmap file helpers, then the
// rows from the bottom up, each padded with zero filler to 4 bytes.
#include "import/write_indexed_bitmap.h"

#include <algorithm>

#include "platform/replace_file.h"

namespace glimmerly {

// bfSize is the pixel offset plus the padded rows. For 320x400 that is 1078 + 128000 = 129078.
BitmapFileHeader IndexedFileHeader(const IndexedPicture& picture)
{
    BitmapFileHeader h;
    h.bfType = kBitmapSignature;
    h.bfOffBits = kFinishedOffBits;
    h.bfSize = kFinishedOffBits + IndexedInfoHeader(picture).biSizeImage;
    return h;
}

BitmapInfoHeader IndexedInfoHeader(const IndexedPicture& picture)
{
    BitmapInfoHeader h;
    h.biSize = BitmapInfoHeader::kSize;
    h.biWidth = picture.width;
    h.biHeight = picture.height;
    h.biPlanes = 1;
    h.biBitCount = 8;
    h.biCompression = 0;
    // Counts the stored rows with their filler, not the bare pixels: a 5x3 picture has rows of 8
    // bytes, so the field is 24 and not 15.
    h.biSizeImage = static_cast<std::uint32_t>(StoredRowSize(picture.width) * picture.height);
    return h;
}

void WriteIndexedBitmap(const IndexedPicture& picture, const std::string& target)
{
    const BitmapFileHeader fileHeader = IndexedFileHeader(picture);
    const BitmapInfoHeader infoHeader = IndexedInfoHeader(picture);
    ReplaceFile(TempFileName(target), target, [&](OutputFile& out) {
        WriteBitmapHeaders(out, fileHeader, infoHeader, picture.palette);
        // Zeroed once and reused for each row. The copy below overwrites just the first `width`
        // bytes, so the filler stays zero: at width 5, bytes 5 to 7.
        std::vector<std::uint8_t> row(static_cast<std::size_t>(StoredRowSize(picture.width)), 0);
        const auto width = static_cast<std::size_t>(picture.width);
        // The indices hold the top row first and the file wants the bottom row first, so y runs
        // downwards.
        for (std::int32_t y = picture.height - 1; y >= 0; --y) {
            const auto first =
                picture.indices.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(y) * width);
            std::copy(first, first + static_cast<std::ptrdiff_t>(width), row.begin());
            out.write(row);
        }
    });
}

}  // namespace glimmerly
