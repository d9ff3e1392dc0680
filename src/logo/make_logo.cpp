// SPDX-License-Identifier: GPL-3.0-or-later
// MakeLogo: builds the logo palette and the two index maps from the slots'
// palettes and counts, then streams one row of each input at a time.
#include "logo/make_logo.h"

#include <array>
#include <stdexcept>

#include "logo/logo_format.h"
#include "platform/binary_file.h"
#include "platform/replace_file.h"
#include "platform/text.h"
#include "slots/color_distance.h"

namespace glimmerly {
namespace {

using IndexMap = std::array<std::uint8_t, 256>;

std::string mustResize(const TBitmapStuff& slot)
{
    return ShownName(slot.FileName) + " is " + SizeText(slot) + "; tile, chop or center it to 320x400 first";
}

// Copies the three colour bytes and sets the fourth to 0, so whatever a source palette held there
// does not reach the logo.
RgbQuad colorOnly(const RgbQuad& q) { return RgbQuad{q.rgbBlue, q.rgbGreen, q.rgbRed, 0}; }

// The animation index to give up when all 256 cannot be cycled: the least
// used one that may cycle (lowest index among equals).
int leastUsedCycled(const TBitmapStuff& anim, int transparent)
{
    int least = -1;
    for (int i = 0; i < 256; ++i) {
        const std::int32_t c = anim.PixelCounts[static_cast<std::size_t>(i)];
        // Unused indices are skipped, and the strict comparison keeps the lowest index among equal
        // counts. The result stays -1 when nothing qualifies.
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
        if (i == index || i == transparent || anim.PixelCounts[static_cast<std::size_t>(i)] < 1)
            continue;
        // Candidates must be in use and differ from both `index` and `transparent`, so the colour
        // found has a place in the band.
        const int d =
            ColorDistance(anim.Palette[static_cast<std::size_t>(i)], anim.Palette[static_cast<std::size_t>(index)]);
        if (nearest < 0 || d < best) {
            nearest = i;
            best = d;
        }
    }
    return nearest;
}

// Writes red first, although RgbQuad is built blue first: red 255, green 128, blue 0 gives
// "#FF8000".
std::string hexColor(const RgbQuad& q)
{
    static const char* digits = "0123456789ABCDEF";
    std::string s = "#";
    for (const std::uint8_t v : {q.rgbRed, q.rgbGreen, q.rgbBlue}) {
        s += digits[v >> 4];
        s += digits[v & 15];
    }
    return s;
}

}  // namespace

int StaticColorRoom(const TBitmapStuff& animStuff) { return 256 - animStuff.ColorsPresent; }

// An empty static slot is allowed, an empty animation slot is not. Statuses below stFullSize mean
// the bitmap still has to be resized.
std::optional<std::string> MakeLogoSizeRefusal(const TBitmapStuff& anim, const TBitmapStuff& stat)
{
    if (anim.Status == stEmpty)
        return "There is no animation bitmap to merge";
    if (anim.Status < stFullSize)
        return mustResize(anim);
    if (stat.Status != stEmpty && stat.Status < stFullSize)
        return mustResize(stat);
    return std::nullopt;
}

// Sizes are judged before colours. 200 and 56 colours pass, since 256 is still allowed; 200 and
// 100 do not, and the static bitmap would have to come down to 56.
std::optional<std::string> MakeLogoRefusal(const TBitmapStuff& anim, const TBitmapStuff& stat)
{
    if (auto refused = MakeLogoSizeRefusal(anim, stat))
        return refused;
    if (stat.Status == stEmpty || anim.ColorsPresent + stat.ColorsPresent <= 256)
        return std::nullopt;
    const int room = StaticColorRoom(anim);
    if (room >= kFewestReducedColors)
        return "The two bitmaps use " + std::to_string(anim.ColorsPresent + stat.ColorsPresent) +
               " colors together; reduce the static bitmap to " + std::to_string(room) + " colors first";
    return "The animation bitmap uses " + std::to_string(anim.ColorsPresent) +
           " colors; that leaves no room for a static bitmap";
}

// Packs the used colours against the top of the palette in their old order. With indices 3, 10 and
// 20 in use and none left out, 20 goes to 255, 10 to 254 and 3 to 253, and firstCycled is 253.
// With nothing placed it is 256.
AnimationBand PlaceAnimationBand(const std::array<std::int32_t, 256>& pixelCounts, int transparent, int givenUp)
{
    AnimationBand band;
    int next = 255;
    for (int i = 255; i >= 0; --i) {
        if (pixelCounts[static_cast<std::size_t>(i)] >= 1 && i != transparent && i != givenUp) {
            band.map[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(next);
            band.placed[static_cast<std::size_t>(i)] = true;
            --next;
        }
    }
    band.firstCycled = next + 1;
    return band;
}

// The animation's colours fill the palette from 255 down and the static ones from 0 up; each pixel
// is then translated through mapA or mapS. Throws std::invalid_argument for a pair that
// MakeLogoRefusal turns down.
MakeLogoResult MakeLogo(const TBitmapStuff& animStuff, const TBitmapStuff& statStuff, bool animFront,
                        const std::string& target, TBitmapStuff& logoStuff)
{
    if (const auto refused = MakeLogoRefusal(animStuff, statStuff))
        throw std::invalid_argument(*refused);
    const bool staticPresent = statStuff.Status != stEmpty;

    TBitmapStuff logo;
    const FinishedHeaders finished = FinishedHeadersFrom(animStuff.FileHeader, animStuff.InfoHeader);
    logo.FileHeader = finished.file;
    logo.InfoHeader = finished.info;
    // With two bitmaps the front one's transparent colour gets no entry, hence the minus one: 100
    // and 50 colours make 149.
    logo.ColorsPresent = staticPresent ? animStuff.ColorsPresent + statStuff.ColorsPresent - 1
                                       : animStuff.ColorsPresent;

    // The front bitmap's first pixel names its transparent index. -1 matches no index, so nothing
    // is left out for an animation that stands alone behind.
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
    // With a static bitmap present the colour limit in MakeLogoRefusal has already kept the
    // animation below 256.
    if (!staticPresent && animStuff.ColorsPresent >= 256) {
        givenUp = leastUsedCycled(animStuff, animFront ? transparent : -1);
        givenTo = nearestCycled(animStuff, givenUp, animFront ? transparent : -1);
    }

    // `transparent` is an animation index only when the animation is in front; otherwise it
    // belongs to the static palette and must not remove an animation colour here.
    const AnimationBand band = PlaceAnimationBand(animStuff.PixelCounts, animFront ? transparent : -1, givenUp);
    IndexMap mapA = band.map;
    IndexMap mapS{};
    for (std::size_t u = 0; u < 256; ++u)
        if (band.placed[u])
            logo.Palette[mapA[u]] = colorOnly(animStuff.Palette[u]);
    if (givenUp >= 0) {
        // Has to follow the band's placement, because it borrows the entry givenTo was given
        // there. The two colours then share one entry, so the count drops from 256 to 255.
        mapA[static_cast<std::size_t>(givenUp)] = mapA[static_cast<std::size_t>(givenTo)];
        --logo.ColorsPresent;
        result.notice = "The animation bitmap uses all 256 colors; its least used color, index " +
                        std::to_string(givenUp) + " (" +
                        hexColor(animStuff.Palette[static_cast<std::size_t>(givenUp)]) +
                        "), now shows as the nearest color, index " + std::to_string(givenTo) + " (" +
                        hexColor(animStuff.Palette[static_cast<std::size_t>(givenTo)]) + ").";
    }
    // Nothing lies behind the animation, so its transparent pixels need a still colour of their
    // own. Entry 1 is free: at most 254 colours are placed in this case, filling 2 to 255.
    if (animFront && !staticPresent) {
        const auto t = static_cast<std::size_t>(transparent);
        logo.Palette[1] = colorOnly(animStuff.Palette[t]);
        mapA[t] = 1;
    }

    BitmapInfoHeader& ih = logo.InfoHeader;
    // The field carries the first cycled entry. If the animation in front has no colour but the
    // transparent one, firstCycled is 256, and the field is held at 255, the last palette index.
    ih.biClrImportant = (band.firstCycled == 256 && animFront) ? 255 : band.firstCycled;
    ih.biSizeImage = kFinishedImageSize;

    int k = 0;
    for (std::size_t j = 0; j < 256 && staticPresent; ++j) {
        // Static colours cannot run into the band: 200 animation colours in front take 57 to 255,
        // and 56 static ones take 0 to 55. A static transparent index keeps map value 0, which is
        // not looked up, as those pixels show the animation.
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
        // Both inputs are full size and 320 is a multiple of 4, so rows have no filler and lie 320
        // bytes apart. Rows go out in the order they are read, without a flip.
        for (std::int64_t y = 0; y < kFullHeight; ++y) {
            animFile.readAt(animStuff.FileHeader.bfOffBits + y * kFullWidth, a);
            if (statFile)
                statFile->readAt(statStuff.FileHeader.bfOffBits + y * kFullWidth, s);
            for (std::size_t x = 0; x < row.size(); ++x) {
                // The front bitmap's pixel wins unless it has the transparent index. Without a
                // static bitmap each pixel goes through mapA, whichever side is in front.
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
    // Assigned after the file is in place, so an exception on the way leaves the caller's logo
    // slot as it was.
    logoStuff = logo;
    result.colorsPresent = logo.ColorsPresent;
    return result;
}

}  // namespace glimmerly
