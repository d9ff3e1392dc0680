// SPDX-License-Identifier: GPL-3.0-or-later
// PlanReduction works on the 256-entry table only; ReduceColors streams the
// pixels one 320-byte row at a time through the translation table.
#include "reduce/reduce_colors.h"

#include <algorithm>
#include <span>
#include <stdexcept>
#include <utility>

#include "platform/binary_file.h"
#include "platform/replace_file.h"
#include "platform/text.h"
#include "slots/color_distance.h"

namespace glimmerly {
namespace {

using Table = std::array<TColorEntry, 256>;

bool sameColor(const TColorEntry& a, const TColorEntry& b)
{
    return a.Red == b.Red && a.Green == b.Green && a.Blue == b.Blue;
}

void uniteEqualColors(Table& e)
{
    for (std::size_t i = 0; i < 255; ++i)
        for (std::size_t j = i + 1; j < 256; ++j)
            if (sameColor(e[i], e[j]) && e[i].Count >= 1 && e[j].Count >= 1) {
                e[i].Count += e[j].Count;
                e[j].Count = 0;
                e[j].MapTo = static_cast<std::uint8_t>(i);
            }
}

// Positions 1..255 by falling count, the foreground entry moved forward;
// position 0 keeps palette index 0.
void popularityOrder(Table& e, int foregroundIndex)
{
    for (std::size_t k = 255; k >= 2; --k)
        for (std::size_t j = 1; j < k; ++j)
            if (e[k].OldIndex == foregroundIndex || e[j].Count < e[k].Count)
                std::swap(e[j], e[k]);
}

// Folds the last live entry into its nearest until `target` are left.
void fold(Table& e, int& n, int target)
{
    while (n > target) {
        const auto last = static_cast<std::size_t>(n - 1);
        int best = 765;
        std::size_t b = last;
        for (int p = n - 2; p >= 0; --p) {
            const int d = ColorDistance(e[last], e[static_cast<std::size_t>(p)]);
            if (d < best) {
                best = d;
                b = static_cast<std::size_t>(p);
            }
        }
        const std::uint8_t into = e[b].OldIndex;
        const std::uint8_t folded = e[last].OldIndex;
        e[b].Count += e[last].Count;
        e[last].Count = 0;
        e[last].MapTo = into;
        for (auto q = static_cast<std::size_t>(n); q < 256; ++q)
            if (e[q].MapTo == folded)
                e[q].MapTo = into;

        // One exchange with the frontmost of the less popular run before b.
        std::ptrdiff_t q = static_cast<std::ptrdiff_t>(b) - 1;
        while (q > 0 && e[static_cast<std::size_t>(q)].Count < e[b].Count)
            --q;
        const auto front = static_cast<std::size_t>(q + 1);
        if (e[front].Count < e[b].Count)
            std::swap(e[front], e[b]);
        --n;
    }
}

}  // namespace

ColorReduction PlanReduction(const ColorTable& palette, const std::array<std::int32_t, 256>& counts, int target,
                             int foregroundIndex)
{
    if (target < 2 || target > 256)
        throw std::invalid_argument("a reduction keeps 2 to 256 colors, not " + std::to_string(target));

    Table e{};
    for (std::size_t i = 0; i < 256; ++i)
        e[i] = TColorEntry{static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i), palette[i].rgbRed,
                           palette[i].rgbGreen,          palette[i].rgbBlue,           counts[i]};

    uniteEqualColors(e);
    // A foreground colour united into an earlier entry of the same colour
    // lives on in that entry; moving the empty one forward would push a
    // colour with pixels out of the kept ones.
    if (foregroundIndex >= 0 && foregroundIndex < 256) {
        const TColorEntry& fg = e[static_cast<std::size_t>(foregroundIndex)];
        if (fg.Count == 0 && fg.MapTo != fg.OldIndex)
            foregroundIndex = fg.MapTo;
    }
    popularityOrder(e, foregroundIndex);

    int n = static_cast<int>(std::count_if(e.begin(), e.end(), [](const TColorEntry& x) { return x.Count >= 1; }));
    // Palette index 0 stays in front even without pixels; the kept colours
    // must be exactly the ones with pixels, so such an entry steps back.
    const auto live = std::span(e).first(static_cast<std::size_t>(n));
    if (std::any_of(live.begin(), live.end(), [](const TColorEntry& x) { return x.Count < 1; }))
        std::stable_partition(e.begin(), e.end(), [](const TColorEntry& x) { return x.Count >= 1; });

    fold(e, n, target);

    const auto kept = static_cast<std::size_t>(n);
    for (std::size_t p = 0; p < kept; ++p)
        e[p].MapTo = static_cast<std::uint8_t>(p);
    for (std::size_t r = kept; r < 256; ++r) {
        if (e[r].MapTo == e[r].OldIndex)
            continue;  // a colour without pixels
        const auto m =
            std::find_if(e.begin(), e.begin() + n, [&](const TColorEntry& x) { return x.OldIndex == e[r].MapTo; });
        if (m == e.begin() + n)
            throw std::logic_error("colour reduction lost the colour of palette index " +
                                   std::to_string(e[r].OldIndex));
        e[r].MapTo = static_cast<std::uint8_t>(m - e.begin());
    }

    ColorReduction result;
    result.colors = n;
    for (std::size_t p = 0; p < kept; ++p)
        result.palette[p] = RgbQuad{e[p].Blue, e[p].Green, e[p].Red, 0};
    for (const TColorEntry& x : e)
        result.table[x.OldIndex] = x.MapTo;
    return result;
}

int ReduceColors(TBitmapStuff& slot, const std::string& newFileName, int target, bool foreground)
{
    const int foregroundIndex = foreground ? FirstPixelIndex(slot.FileName) : -1;
    const ColorReduction plan = PlanReduction(slot.Palette, slot.PixelCounts, target, foregroundIndex);

    const FinishedHeaders headers = FinishedHeadersFrom(slot.FileHeader, slot.InfoHeader);

    ReplaceFile(TempFileName(slot.FileName), newFileName, [&](OutputFile& out) {
        InputFile source(slot.FileName);
        WriteBitmapHeaders(out, headers.file, headers.info, plan.palette);
        std::array<std::uint8_t, kFullWidth> row{};
        std::int64_t offset = slot.FileHeader.bfOffBits;
        for (int y = 0; y < kFullHeight; ++y, offset += kFullWidth) {
            source.readAt(offset, row);
            for (std::uint8_t& v : row)
                v = plan.table[v];
            out.write(row);
        }
        source.close();
    });

    slot.Palette = plan.palette;
    slot.FileHeader = headers.file;
    slot.InfoHeader = headers.info;
    slot.FileName = newFileName;
    slot.ColorTableOffset = BitmapFileHeader::kSize + BitmapInfoHeader::kSize;
    return plan.colors;
}

std::optional<std::string> ReduceColorsRefusal(const TBitmapStuff& slot)
{
    if (slot.Status == stEmpty)
        return "There is no bitmap to reduce";
    if (slot.Status < stFullSize)
        return ShownName(slot.FileName) + " is " + SizeText(slot) +
               "; only 320x400 256-color bitmaps can be reduced (tile, chop or center it first)";
    return std::nullopt;
}

}  // namespace glimmerly
