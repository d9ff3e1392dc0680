// SPDX-License-Identifier: GPL-3.0-or-later
// Sampling a bitmap file into a thumbnail (see thumbnail_pixels.h).
#include "slots/thumbnail_pixels.h"

#include <algorithm>
#include <cstdlib>

#include "platform/binary_file.h"

namespace glimmerly {

// Walks the thumbnail cell by cell, maps each cell back to a source pixel by integer scaling and
// copies that pixel's palette index, turning bottom-up files over on the way.
std::vector<std::uint8_t> ThumbnailPixels(const std::string& fileName, const BitmapFileHeader& fileHeader,
                                          const BitmapInfoHeader& infoHeader, int width, int height)
{
    std::vector<std::uint8_t> pixels;
    const std::int64_t srcWidth = infoHeader.biWidth;
    const std::int64_t srcHeight = std::llabs(infoHeader.biHeight);
    // Leaves before the file is opened, with an empty result; past here the divisors are positive
    // and the source has at least one pixel.
    if (width <= 0 || height <= 0 || srcWidth <= 0 || srcHeight <= 0)
        return pixels;
    const bool bottomUp = infoHeader.biHeight > 0;
    const std::int64_t rowSize = StoredRowSize(infoHeader.biWidth);

    pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
    InputFile in(fileName);
    // One stored row is read whole when it is of a sensible size; a damaged
    // header's huge width is sampled pixel by pixel instead.
    const bool wholeRows = srcWidth <= 65536;
    std::vector<std::uint8_t> row(wholeRows ? static_cast<std::size_t>(srcWidth) : 1);
    for (int y = 0; y < height; ++y) {
        // Multiplying before dividing keeps the fraction: for 400 rows shown in 100, y = 99 gives
        // row 396, which a bottom-up file stores as row 3.
        const std::int64_t shownRow = y * srcHeight / height;
        const std::int64_t storedRow = bottomUp ? srcHeight - 1 - shownRow : shownRow;
        const std::int64_t rowStart = std::int64_t{fileHeader.bfOffBits} + storedRow * rowSize;
        std::uint8_t* out = &pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width)];
        if (wholeRows) {
            // A read may stop short at the end of the file; without clearing, the previous row's
            // pixels would show in the part not filled.
            std::fill(row.begin(), row.end(), std::uint8_t{0});
            in.readSomeAt(rowStart, row);
            for (int x = 0; x < width; ++x)
                out[x] = row[static_cast<std::size_t>(x * srcWidth / width)];
        } else {
            for (int x = 0; x < width; ++x) {
                row[0] = 0;
                in.readSomeAt(rowStart + x * srcWidth / width, row);
                out[x] = row[0];
            }
        }
    }
    return pixels;
}

}  // namespace glimmerly
