// SPDX-License-Identifier: GPL-3.0-or-later
// TileChopBitmap: one positioned read of at most 640 bytes per output row;
// rows are written at their final places, the picture's top row first.
#include "logo/tile_chop.h"

#include <array>
#include <span>

#include "logo/full_size_output.h"
#include "platform/binary_file.h"
#include "platform/replace_file.h"
#include "platform/text.h"

namespace glimmerly {

// Resamples a bitmap of another size to 320x400, either writing each source row twice or taking
// every second pixel, and wraps around wherever the source runs out. The headers, mode and row
// layout are derived from the slot before anything is written, and the slot is switched to the new
// file only after the replacement succeeded. The two functions below it tell a caller beforehand
// whether the operation applies and what it would do.
void TileChopBitmap(TBitmapStuff& slot, const std::string& target)
{
    const FinishedHeaders headers = TiledHeaders(slot);
    const std::int32_t height = slot.InfoHeader.biHeight;
    const SizeMode mode = TileMode(slot.InfoHeader.biWidth, height);
    const SourceRows rows = SourceRowsOf(slot);
    const std::size_t n = static_cast<std::size_t>(rows.readLength);
    const std::size_t step = mode == SizeMode::HalveWidth ? 2 : 1;

    ReplaceFile(TempFileName(slot.FileName), target, [&](OutputFile& out) {
        InputFile source(slot.FileName);
        WriteBitmapHeaders(out, headers.file, headers.info, slot.Palette);

        std::array<std::uint8_t, kMaxSourceRead> sourceRow{};
        std::array<std::uint8_t, kFullWidth> outputRow{};
        std::int64_t s = height - 1;
        // Output rows go from 399 down to 0 while s goes down from the source's last row. A source
        // of 500 rows that is not doubled uses rows 499 to 100 and the rest is cut.
        for (std::int64_t r = kFullHeight - 1; r >= 0;) {
            source.readAt(rows.offsetOf(s), std::span(sourceRow.data(), n));
            std::size_t i = 0;
            for (std::uint8_t& pixel : outputRow) {
                pixel = sourceRow[i];
                i += step;
                // Restarting at 0 tiles the row: with n = 5 and step 2 the pixels taken are 0, 2,
                // 4, 0, 2, 4. With n = 640 the 320 pixels end exactly at 638.
                if (i >= n)
                    i = 0;
            }
            out.writeAt(kFinishedOffBits + r * kFullWidth, outputRow);
            --r;
            // The second write cannot fall below row 0, because 400 is even and r drops by two
            // each pass.
            if (mode == SizeMode::DoubleHeight) {
                out.writeAt(kFinishedOffBits + r * kFullWidth, outputRow);
                --r;
            }
            if (--s < 0)
                s = height - 1;
        }
        source.close();
    });

    AdoptFullSizeFile(slot, target, headers);
}

std::optional<std::string> TileChopRefusal(const TBitmapStuff& slot)
{
    // Tested first, since the next message needs a file name to show.
    if (slot.Status == stEmpty)
        return "There is no bitmap to tile or chop";
    if (slot.Status >= stFullSize)
        return ShownName(slot.FileName) + " is 320x400 already; only bitmaps of other sizes can be tiled or chopped";
    return std::nullopt;
}

std::string SizeAdjustmentText(std::int32_t width, std::int32_t height)
{
    if (width == kFullWidth && height == kFullHeight)
        return "Size is perfect and will not be changed by Glimmerly.";
    if (DoublesHeight(width, height))
        return "Glimmerly will double the image height and tile as necessary to make a 320x400 image.";
    std::string text = "Glimmerly will halve the image width";
    // Widths are compared before halving, so 640 is the one that comes out at exactly 320.
    text += width < kMaxSourceRead    ? ", tile horizontally"
            : width == kMaxSourceRead ? ", do nothing horizontally"
                                      : ", chop horizontally";
    text += height < kFullHeight    ? ", and tile vertically"
            : height == kFullHeight ? ", and do nothing vertically"
                                    : ", and chop vertically";
    text += " as necessary to make a 320x400 image.";
    return text;
}

}  // namespace glimmerly
