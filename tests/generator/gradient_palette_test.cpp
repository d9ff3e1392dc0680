// SPDX-License-Identifier: GPL-3.0-or-later
// Gradient palettes entry by entry, the system colours around them, and the
// rounding of the half-way entries.
#include <gtest/gtest.h>

#include <vector>

#include "generator/gen_settings.h"
#include "generator/gradient_palette.h"

namespace glimmerly {
namespace {

// Checks the colour table that GradientPalette builds, and the Interpolate step beneath it,
// against entries worked out by hand. Colours from the table pass through At, which puts them in
// red, green, blue order and checks the reserved byte; ExpectEntries and ExpectBlack use it to
// walk whole runs. The gradient starts at entry 10 and the high system colours at 246, so most
// tests pin the ramp first and then the black from its end up to 245.
struct Rgb {
    int red, green, blue;
    bool operator==(const Rgb&) const = default;
};

// The index is cast without a range check, so a negative i would become a huge one; callers keep
// to 0..255. A reserved byte that is not zero fails the test, yet the colour is still returned, so
// the comparison that follows is reported too.
Rgb At(const ColorTable& palette, int i)
{
    const RgbQuad& q = palette[static_cast<std::size_t>(i)];
    EXPECT_EQ(q.rgbReserved, 0) << "entry " << i;
    return {q.rgbRed, q.rgbGreen, q.rgbBlue};
}

// The length of expected decides how many entries are looked at, so a list that is too short
// passes silently; the ExpectBlack after it is what catches a ramp that runs on.
void ExpectEntries(const ColorTable& palette, int first, const std::vector<Rgb>& expected, const char* what)
{
    for (std::size_t k = 0; k < expected.size(); ++k) {
        const int i = first + static_cast<int>(k);
        const Rgb got = At(palette, i);
        // Rgb has no printer of its own, and gtest would show it as raw bytes, so the message
        // spells out the three numbers.
        EXPECT_EQ(got, expected[k]) << what << ", entry " << i << ": got " << got.red << "," << got.green << ","
                                    << got.blue;
    }
}

// Both ends are included. With from greater than to nothing is checked.
void ExpectBlack(const ColorTable& palette, int from, int to, const char* what)
{
    for (int i = from; i <= to; ++i)
        EXPECT_EQ(At(palette, i), (Rgb{0, 0, 0})) << what << ", entry " << i;
}

constexpr std::uint32_t kRed = ColorWord(255, 0, 0);
constexpr std::uint32_t kBlue = ColorWord(0, 0, 255);
constexpr std::uint32_t kGreen = ColorWord(0, 255, 0);
constexpr std::uint32_t kBlack = ColorWord(0, 0, 0);
constexpr std::uint32_t kWhite = ColorWord(255, 255, 255);

// Each gradient entry by entry from kFirstGradientEntry; every entry after
// them up to the high system colours stays black.
struct GradientCase {
    const char* what;
    int gradient;
    int colors;
    std::uint32_t color1, color2, color3;
    std::vector<Rgb> entries;
};

TEST(GradientPalette, EachGradientEntryByEntry)
{
    const GradientCase cases[] = {
        // 13: 127.5 rounds to 128 and -127.5 to -128.
        {"1 -> 2 -> 3 -> 1",
         3,
         4,
         kRed,
         kBlue,
         kGreen,
         {{255, 0, 0}, {0, 0, 255}, {0, 255, 0}, {128, 127, 0}, {255, 0, 0}}},
        {"1 -> 2", 0, 4, kBlack, kWhite, kRed, {{0, 0, 0}, {85, 85, 85}, {170, 170, 170}, {255, 255, 255}}},
        {"1 -> 2 -> 1",
         1,
         8,
         kRed,
         kBlue,
         kGreen,
         {{255, 0, 0},
          {170, 0, 85},
          {85, 0, 170},
          {0, 0, 255},
          {51, 0, 204},
          {102, 0, 153},
          {153, 0, 102},
          {204, 0, 51},
          {255, 0, 0}}},
        // Colour 2 at 8 div 2 + 9 = 13, colour 3 on the last used entry, 8 + 9 = 17.
        {"1 -> 2 -> 3",
         2,
         8,
         kRed,
         kBlue,
         kGreen,
         {{255, 0, 0},
          {170, 0, 85},
          {85, 0, 170},
          {0, 0, 255},
          {0, 64, 191},
          {0, 128, 127},
          {0, 191, 64},
          {0, 255, 0}}},
        // An unknown gradient sets only colour 1.
        {"no gradient", -1, 16, ColorWord(1, 2, 3), kBlue, kGreen, {{1, 2, 3}}},
    };
    for (const GradientCase& c : cases) {
        const ColorTable p = GradientPalette(c.gradient, c.colors, c.color1, c.color2, c.color3);
        ExpectEntries(p, kFirstGradientEntry, c.entries, c.what);
        ExpectBlack(p, kFirstGradientEntry + static_cast<int>(c.entries.size()), 245, c.what);
    }
}

// The step per entry is held as a double: in the default gradient (36
// colours, blue to green from entry 27 to 45) the step 255/18 = 14.1666...
// becomes a double a little below it, so entry 36 = 27 + 9 gets 127 green
// and 255 - 127 = 128 blue, where exact arithmetic (127.5 rounded to even)
// would give 128 and 127.
TEST(GradientPalette, StepIsADouble)
{
    // The entries below rest on the default settings; other defaults for the colour count,
    // gradient or colours would move or change them.
    const GenSettings defaults;
    const ColorTable p =
        GradientPalette(defaults.gradient, defaults.colors, defaults.color1, defaults.color2, defaults.color3);
    EXPECT_EQ(At(p, 27), (Rgb{0, 0, 255}));
    EXPECT_EQ(At(p, 36), (Rgb{0, 127, 128}));
    EXPECT_EQ(At(p, 45), (Rgb{0, 255, 0}));

    // Red from 254 to 0 over 20 entries (40 colours): 5 * -12.7 is just
    // above -63.5 once the step is a double, so entry 34 is 254 - 63.
    const ColorTable q = GradientPalette(2, 40, kRed, ColorWord(254, 0, 0), kBlack);
    EXPECT_EQ(At(q, 29), (Rgb{254, 0, 0}));
    // Exact arithmetic would round -63.5 to the even -64 and give 190, so this one value tells the
    // two apart.
    EXPECT_EQ(At(q, 34).red, 191);
}

TEST(GradientPalette, SystemColoursAtBothEnds)
{
    for (int gradient = -1; gradient <= 4; ++gradient) {
        const ColorTable p = GradientPalette(gradient, 64, kRed, kBlue, kGreen);
        ExpectEntries(p, 0,
                      {{0, 0, 0},
                       {128, 0, 0},
                       {0, 128, 0},
                       {128, 128, 0},
                       {0, 0, 128},
                       {128, 0, 128},
                       {0, 128, 128},
                       {192, 192, 192},
                       {192, 220, 192},
                       {166, 202, 240}},
                      "low system colours");
        ExpectEntries(p, 246,
                      {{255, 251, 240},
                       {160, 160, 164},
                       {128, 128, 128},
                       {255, 0, 0},
                       {0, 255, 0},
                       {255, 255, 0},
                       {0, 0, 255},
                       {255, 0, 255},
                       {0, 255, 255},
                       {255, 255, 255}},
                      "high system colours");
    }
}

TEST(GradientPalette, CyclicGradientsStopOnePastTheRun)
{
    for (const int gradient : {1, 3}) {
        const ColorTable p = GradientPalette(gradient, 64, kRed, kBlue, kGreen);
        // With 64 colours the run is 10..73, and the return to colour 1 lands on 74. Entry 73 must
        // still differ from it, or the ramp would have ended one step early.
        EXPECT_EQ(At(p, 74), (Rgb{255, 0, 0})) << gradient;
        EXPECT_NE(At(p, 73), (Rgb{255, 0, 0})) << gradient;
        ExpectBlack(p, 75, 245, "cyclic");
    }
}

TEST(Interpolate, FillsOnlyBetweenItsEnds)
{
    ColorTable p{};
    // Entries 3 and 9 stand guard on either side of the range: a loop that goes one too far would
    // overwrite them.
    p[3] = {9, 9, 9, 0};
    // The members of RgbQuad run blue, green, red, reserved, so this is red 200 and entry 8 is
    // blue 100. Over four steps red falls by 50 and blue rises by 25 each time.
    p[4] = {0, 0, 200, 0};
    p[8] = {100, 0, 0, 0};
    p[9] = {7, 7, 7, 0};
    Interpolate(p, 4, 8);
    ExpectEntries(p, 3, {{9, 9, 9}, {200, 0, 0}, {150, 0, 25}, {100, 0, 50}, {50, 0, 75}, {0, 0, 100}, {7, 7, 7}},
                  "4..8");
    const ColorTable before = p;
    // Neither range has an entry between its ends, and the first has a length of zero, by which no
    // step could be divided. The whole table must come out unchanged.
    Interpolate(p, 5, 5);
    Interpolate(p, 5, 6);
    EXPECT_EQ(p, before);
}

}  // namespace
}  // namespace glimmerly
