// SPDX-License-Identifier: GPL-3.0-or-later
// MakeLogo: builds the logo palette and the two index maps from the slots'
// palettes and counts, then streams one row of each input at a time.
#include "logo/merge.h"

#include <array>
#include <stdexcept>

#include "logo/logo_format.h"
#include "platform/binary_file.h"
#include "platform/replace_file.h"
#include "slots/color_distance.h"

namespace glimmerly {
namespace {

using IndexMap = std::array<std::uint8_t, 256>;

// Turns an animation bitmap, and a static one when there is one, into a single 8-bit logo with one
// palette. The inputs are checked first, then two index maps are filled from the slots' pixel
// counts: animation colours go down from entry 255, static colours up from entry 0. With both
// bitmaps present, the front one's transparent index gets no entry and its pixels show the other
// bitmap. Rows are then remapped through the maps into the new file, and the output slot is
// assigned last.
void requireMergeable(const TBitmapStuff& anim, const TBitmapStuff& stat)
{
    if (anim.Status < stFullSize)
        throw std::invalid_argument("the animation bitmap is not a 320x400 256-color bitmap");
    if (stat.Status != stEmpty && stat.Status < stFullSize)
        throw std::invalid_argument("the static bitmap is not a 320x400 256-color bitmap");
    if (stat.Status != stEmpty && anim.ColorsPresent + stat.ColorsPresent > 256)
        throw std::invalid_argument("the two bitmaps use more than 256 colors together");
}

// The fourth byte is forced to 0, so reserved values in the inputs do not reach the logo palette.
RgbQuad colorOnly(const RgbQuad& q) { return RgbQuad{q.rgbBlue, q.rgbGreen, q.rgbRed, 0}; }

// The animation index to give up when all 256 cannot be cycled: the least
// used one that may cycle (lowest index among equals).
int leastUsedCycled(const TBitmapStuff& anim, int transparent)
{
    int least = -1;
    for (int i = 0; i < 256; ++i) {
        const std::int32_t c = anim.PixelCounts[static_cast<std::size_t>(i)];
        // The strict comparison keeps the first index on a tie: counts 7, 3, 3 at indices 0 to 2
        // pick index 1.
        if (c >= 1 && i != transparent && (least < 0 || c < anim.PixelCounts[static_cast<std::size_t>(least)]))
            least = i;
    }
    return least;
}

// The cycled colour nearest to `index` (lowest index among equals).
int nearestCycled(const TBitmapStuff& anim, int index, int transparent)
{
    int nearest = -1;
    int best = 0;
    for (int i = 0; i < 256; ++i) {
        // Without skipping `index` itself, the colour given up would match itself, and it has no
        // logo entry to map to.
        if (i == index || i == transparent || anim.PixelCounts[static_cast<std::size_t>(i)] < 1)
            continue;
        const int d = ColorDistance(anim.Palette[static_cast<std::size_t>(i)], anim.Palette[static_cast<std::size_t>(index)]);
        if (nearest < 0 || d < best) {
            nearest = i;
            best = d;
        }
    }
    return nearest;
}

std::string hexColor(const RgbQuad& q)
{
    static const char* digits = "0123456789ABCDEF";
    std::string s = "#";
    for (const std::uint8_t v : {q.rgbRed, q.rgbGreen, q.rgbBlue}) {
        // High four bits first, then the low four: 200 becomes C8.
        s += digits[v >> 4];
        s += digits[v & 15];
    }
    return s;
}

}  // namespace

MakeLogoResult MakeLogo(const TBitmapStuff& animStuff, const TBitmapStuff& statStuff, bool animFront,
                        const std::string& target, TBitmapStuff& logoStuff)
{
    requireMergeable(animStuff, statStuff);
    const bool staticPresent = statStuff.Status != stEmpty;

    TBitmapStuff logo;
    const FinishedHeaders finished = FinishedHeadersFrom(animStuff.FileHeader, animStuff.InfoHeader);
    logo.FileHeader = finished.file;
    logo.InfoHeader = finished.info;
    // With both bitmaps the transparent colour takes no entry, hence one less: 100 and 50 colours
    // fill 149 entries.
    logo.ColorsPresent = staticPresent ? animStuff.ColorsPresent + statStuff.ColorsPresent - 1 : animStuff.ColorsPresent;

    // Stays -1, which equals no pixel value, when a lone animation is not in front.
    int transparent = -1;
    if (animFront)
        transparent = FirstPixelIndex(animStuff.FileName);
    else if (staticPresent)
        transparent = FirstPixelIndex(statStuff.FileName);

    MakeLogoResult result;
    // Alone, 256 animation colours would either push the still transparent
    // colour into the cycled band or leave no entry below the band, making
    // a still logo. One colour gives way instead.
    int givenUp = -1;
    int givenTo = -1;
    if (!staticPresent && animStuff.ColorsPresent >= 256) {
        givenUp = leastUsedCycled(animStuff, animFront ? transparent : -1);
        givenTo = nearestCycled(animStuff, givenUp, animFront ? transparent : -1);
    }

    IndexMap mapA{};
    IndexMap mapS{};
    int next = 255;
    // Both the index and the target entry go down, which keeps the colours in their original
    // order. An animation in front with 100 colours skips its transparent one and fills 157 to
    // 255, leaving next at 156. Uncounted indices keep map value 0, so the counts must match the
    // file.
    for (int i = 255; i >= 0; --i) {
        const auto u = static_cast<std::size_t>(i);
        if (animStuff.PixelCounts[u] >= 1 && !(animFront && i == transparent) && i != givenUp) {
            logo.Palette[static_cast<std::size_t>(next)] = colorOnly(animStuff.Palette[u]);
            mapA[u] = static_cast<std::uint8_t>(next);
            --next;
        }
    }
    if (givenUp >= 0) {
        // Has to follow the loop above, which is what gives givenTo its logo entry.
        mapA[static_cast<std::size_t>(givenUp)] = mapA[static_cast<std::size_t>(givenTo)];
        --logo.ColorsPresent;
        result.notice = "The animation bitmap uses all 256 colors; its least used color, index " +
                        std::to_string(givenUp) + " (" + hexColor(animStuff.Palette[static_cast<std::size_t>(givenUp)]) +
                        "), now shows as the nearest color, index " + std::to_string(givenTo) + " (" +
                        hexColor(animStuff.Palette[static_cast<std::size_t>(givenTo)]) + ").";
    }
    // With no bitmap behind it, the transparent colour needs a still entry of its own below the
    // band. Entry 1 is free even for 256 colours: the transparent and the given-up one are
    // skipped, so 254 colours fill 2 to 255.
    if (animFront && !staticPresent) {
        const auto t = static_cast<std::size_t>(transparent);
        logo.Palette[1] = colorOnly(animStuff.Palette[t]);
        mapA[t] = 1;
    }

    BitmapInfoHeader& ih = logo.InfoHeader;
    // Holds the first entry of the animation band, 157 in the 99-entry case. If the front
    // animation has only its transparent colour, next is still 255 and 255 is stored instead of
    // 256.
    ih.biClrImportant = (next == 255 && animFront) ? 255 : next + 1;
    ih.biSizeImage = kFinishedImageSize;

    int k = 0;
    for (std::size_t j = 0; j < 256 && staticPresent; ++j) {
        // Filling up from 0 cannot reach the animation band: the two counts add up to at most 256
        // and one colour is dropped.
        if (statStuff.PixelCounts[j] >= 1 && !(!animFront && static_cast<int>(j) == transparent)) {
            logo.Palette[static_cast<std::size_t>(k)] = colorOnly(statStuff.Palette[j]);
            mapS[j] = static_cast<std::uint8_t>(k);
            ++k;
        }
    }

    ReplaceFile(TempFileName(animStuff.FileName), target, [&](OutputFile& out) {
        InputFile animFile(animStuff.FileName);
        std::optional<InputFile> statFile;
        if (staticPresent)
            statFile.emplace(statStuff.FileName);
        WriteBitmapHeaders(out, logo.FileHeader, logo.InfoHeader, logo.Palette);

        std::array<std::uint8_t, kFullWidth> a{};
        std::array<std::uint8_t, kFullWidth> s{};
        std::array<std::uint8_t, kFullWidth> row{};
        for (std::int64_t y = 0; y < kFullHeight; ++y) {
            // Each file has its own pixel start, but the same row y is taken from both. Rows of
            // 320 one-byte pixels are a multiple of four, so there is no padding to skip.
            animFile.readAt(animStuff.FileHeader.bfOffBits + y * kFullWidth, a);
            if (statFile)
                statFile->readAt(statStuff.FileHeader.bfOffBits + y * kFullWidth, s);
            for (std::size_t x = 0; x < row.size(); ++x) {
                // The comparison uses the original indices, before mapping, because the
                // transparent index has no entry in its map when both bitmaps are present.
                if (animFront || !staticPresent)
                    row[x] = staticPresent && a[x] == transparent ? mapS[s[x]] : mapA[a[x]];
                else
                    row[x] = s[x] != transparent ? mapS[s[x]] : mapA[a[x]];
            }
            out.write(row);
        }
        animFile.close();
        if (statFile)
            statFile->close();
    });

    logo.FileName = target;
    logo.Status = stAnimatedLogo;
    // Reached only once ReplaceFile has returned, so an exception while reading or writing leaves
    // the caller's slot alone.
    logoStuff = logo;
    result.colorsPresent = logo.ColorsPresent;
    return result;
}

}  // namespace glimmerly
