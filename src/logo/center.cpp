// SPDX-License-Identifier: GPL-3.0-or-later
// CenterBitmap: each output row is the border colour with, inside the
// picture's rows, one source row copied at the picture's left column.
#include "logo/center.h"

#include <array>
#include <span>

#include "platform/binary_file.h"
#include "platform/replace_file.h"
#include "platform/text.h"

namespace glimmerly {

// Centres on row 200 and column 160. A 100x50 bitmap is doubled into rows 150 to 249 from column
// 110; a 400x300 one is halved in width to 200 columns, in rows 50 to 349 from column 60.
CenterPlacement CenterPlacementFor(std::int32_t width, std::int32_t height)
{
    // The middle of the output, in rows and in output columns.
    constexpr std::int64_t middleRow = kFullHeight / 2;
    constexpr std::int64_t middleColumn = kFullWidth / 2;
    const std::int64_t w = width;
    const std::int64_t h = height;
    if (DoublesHeight(width, height))
        return {SizeMode::DoubleHeight, middleRow - h, middleRow + h, middleColumn - w / 2};
    const std::int64_t top = middleRow - h / 2;
    return {SizeMode::HalveWidth, top, top + h, middleColumn - w / 4};
}

// Tests emptiness first, since the later messages need a file name and a size. Comparing with >=
// also turns away statuses above stFullSize, such as an animated logo.
std::optional<std::string> CenterRefusal(const TBitmapStuff& slot)
{
    if (slot.Status == stEmpty)
        return "There is no bitmap to center";
    const std::string name = ShownName(slot.FileName);
    if (slot.Status >= stFullSize)
        return name + " is 320x400 already; only smaller bitmaps can be centered";
    if (slot.InfoHeader.biWidth >= 2 * kFullWidth || slot.InfoHeader.biHeight >= kFullHeight)
        return name + " is " + SizeText(slot) +
               "; only bitmaps narrower than 640 and lower than 400 pixels can be centered (tile or chop it instead)";
    return std::nullopt;
}

bool CanCenter(const TBitmapStuff& slot) { return !CenterRefusal(slot); }

// Streams the source file into a temporary file and changes the slot last. It does not call
// CenterRefusal itself, so the slot has to have passed that check.
void CenterBitmap(TBitmapStuff& slot, const std::string& target)
{
    const FinishedHeaders headers = TiledHeaders(slot);
    const CenterPlacement place = CenterPlacementFor(slot.InfoHeader.biWidth, slot.InfoHeader.biHeight);
    const SourceRows rows = SourceRowsOf(slot);
    const std::size_t n = static_cast<std::size_t>(rows.readLength);
    const std::size_t step = place.mode == SizeMode::HalveWidth ? 2 : 1;

    ReplaceFile(TempFileName(slot.FileName), target, [&](OutputFile& out) {
        InputFile source(slot.FileName);
        WriteBitmapHeaders(out, headers.file, headers.info, slot.Palette);

        std::array<std::uint8_t, kMaxSourceRead> sourceRow{};
        std::array<std::uint8_t, kFullWidth> outputRow{};
        // s walks the source rows and r the output rows, both from the highest file row, the top
        // of the picture, downwards. Doubling 100x50 puts source row 49 in output rows 249 and
        // 248, and row 0 in 151 and 150.
        std::int64_t s = slot.InfoHeader.biHeight - 1;
        for (std::int64_t r = kFullHeight - 1; r >= 0;) {
            outputRow.fill(kCenterBorderIndex);
            if (place.top <= r && r < place.end && s >= 0) {
                source.readAt(rows.offsetOf(s), std::span(sourceRow.data(), n));
                std::int64_t column = place.left;
                // The column bound matters at width 639: halving leaves 320 bytes starting at
                // column 1, so the last would land on column 320 and is dropped.
                for (std::size_t i = 0; i < n && column < kFullWidth; i += step, ++column)
                    if (column >= 0)
                        outputRow[static_cast<std::size_t>(column)] = sourceRow[i];
                --s;
            }
            out.writeAt(kFinishedOffBits + r * kFullWidth, outputRow);
            --r;
            // Doubling writes the same buffer again one row lower, border rows included, so r
            // falls by two per pass.
            if (place.mode == SizeMode::DoubleHeight) {
                out.writeAt(kFinishedOffBits + r * kFullWidth, outputRow);
                --r;
            }
        }
        source.close();
    });

    // Reached only when ReplaceFile has returned; if it throws, the slot still describes its old
    // file.
    AdoptFullSizeFile(slot, target, headers);
}

}  // namespace glimmerly
