// SPDX-License-Identifier: GPL-3.0-or-later
// Gradient palettes. The step per entry is kept as a double while the
// products are rounded in long double: that is what puts the half-way
// entries of a gradient on the side they have always been on.
#include "generator/gradient_palette.h"

#include <array>
#include <cmath>

#include "generator/gen_settings.h"

namespace glimmerly {
namespace {

// Builds the colour table in layers: fixed colours go into entries 0..9 and 246..255, the chosen
// colours into anchor entries from 10 up, and Interpolate then fills each stretch between two
// anchors. Interpolate reads its end colours from the table itself, so both anchors of a stretch
// must be stored before it is called. Rgb takes red first and reorders the channels, because
// RgbQuad holds blue first.
constexpr RgbQuad Rgb(std::uint8_t red, std::uint8_t green, std::uint8_t blue) { return {blue, green, red, 0}; }

// The twenty system colours: ten at the bottom of the table, ten at the top.
constexpr std::size_t kSystemColorsAtEachEnd = 10;
constexpr std::size_t kHighSystemEntry = kColorTableEntries - kSystemColorsAtEachEnd;  // 246
static_assert(kFirstGradientEntry == kSystemColorsAtEachEnd);

constexpr std::array<RgbQuad, kSystemColorsAtEachEnd> LowSystemColors = {
    Rgb(0, 0, 0),     Rgb(128, 0, 0),   Rgb(0, 128, 0),     Rgb(128, 128, 0),   Rgb(0, 0, 128),
    Rgb(128, 0, 128), Rgb(0, 128, 128), Rgb(192, 192, 192), Rgb(192, 220, 192), Rgb(166, 202, 240),
};
constexpr std::array<RgbQuad, kSystemColorsAtEachEnd> HighSystemColors = {
    Rgb(255, 251, 240), Rgb(160, 160, 164), Rgb(128, 128, 128), Rgb(255, 0, 0),   Rgb(0, 255, 0),
    Rgb(255, 255, 0),   Rgb(0, 0, 255),     Rgb(255, 0, 255),   Rgb(0, 255, 255), Rgb(255, 255, 255),
};

RgbQuad FromColorWord(std::uint32_t color) { return Rgb(RedOf(color), GreenOf(color), BlueOf(color)); }

std::uint8_t Between(std::uint8_t atStart, std::uint8_t atEnd, int Start, int End, int i)
{
    // The difference is a signed int, so a falling channel gets a negative step: 255 down to 0
    // over entries 10..27 gives -15, and entry 11 becomes 240.
    const double d = static_cast<double>(static_cast<long double>(atEnd - atStart) / (End - Start));
    const long double offset = static_cast<long double>(i - Start) * static_cast<long double>(d);
    // The offset is rounded before atStart is added, so a tie does not depend on the start value:
    // in the default rounding mode 2.5 gives 2, and from a start of 1 the result is 3, where
    // rounding 3.5 would give 4.
    return static_cast<std::uint8_t>(static_cast<int>(std::nearbyint(offset)) + atStart);
}

}  // namespace

void Interpolate(ColorTable& palette, int Start, int End)
{
    if (Start == End)
        return;
    const RgbQuad from = palette[static_cast<std::size_t>(Start)];
    const RgbQuad to = palette[static_cast<std::size_t>(End)];
    for (int i = Start + 1; i < End; ++i) {
        RgbQuad& entry = palette[static_cast<std::size_t>(i)];
        entry.rgbRed = Between(from.rgbRed, to.rgbRed, Start, End, i);
        entry.rgbGreen = Between(from.rgbGreen, to.rgbGreen, Start, End, i);
        entry.rgbBlue = Between(from.rgbBlue, to.rgbBlue, Start, End, i);
    }
}

ColorTable GradientPalette(int Gradient, std::int32_t N, std::uint32_t Color1, std::uint32_t Color2,
                           std::uint32_t Color3)
{
    ColorTable palette{};
    for (std::size_t i = 0; i < kSystemColorsAtEachEnd; ++i) {
        palette[i] = LowSystemColors[i];
        palette[kHighSystemEntry + i] = HighSystemColors[i];
    }
    const auto at = [&palette](std::int32_t entry) -> RgbQuad& { return palette[static_cast<std::size_t>(entry)]; };
    // The gradient runs from `first` to `last`; the gradients that come back
    // to colour 1 end on the entry after the last, which no pixel uses.
    const std::int32_t first = kFirstGradientEntry;
    const std::int32_t last = first + N - 1;
    at(first) = FromColorWord(Color1);
    const std::int32_t half = first + N / 2 - 1;
    const std::int32_t third = first + N / 3;
    const std::int32_t twoThirds = first + (N / 3) * 2;
    switch (Gradient) {
    case 0:
        at(last) = FromColorWord(Color2);
        Interpolate(palette, first, last);
        break;
    case 1:
        at(half) = FromColorWord(Color2);
        at(last + 1) = FromColorWord(Color1);
        Interpolate(palette, first, half);
        Interpolate(palette, half, last + 1);
        break;
    case 2:
        at(half) = FromColorWord(Color2);
        at(last) = FromColorWord(Color3);
        Interpolate(palette, first, half);
        Interpolate(palette, half, last);
        break;
    case 3:
        at(third) = FromColorWord(Color2);
        at(twoThirds) = FromColorWord(Color3);
        at(last + 1) = FromColorWord(Color1);
        Interpolate(palette, first, third);
        Interpolate(palette, third, twoThirds);
        Interpolate(palette, twoThirds, last + 1);
        break;
    default:
        break;  // only Color1 at entry 10
    }
    return palette;
}

}  // namespace glimmerly
