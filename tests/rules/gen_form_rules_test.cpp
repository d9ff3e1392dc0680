// SPDX-License-Identifier: GPL-3.0-or-later
// The generator dialog's "GenForm" settings: defaults, range fixes, the
// round trip through the file, what OK passes on, and the boxes' text colour.
#include <algorithm>

#include <gtest/gtest.h>

#include <tuple>

#include "fixtures/bmp_builder.h"
#include "rules/contrast.h"
#include "rules/gen_form_rules.h"

namespace glimmerly {
namespace {

using test::TempDir;

// Follows the generator's settings from the INI file to the finished picture. Stored items are
// read and brought into range, written back, turned into the real colour counts and widths, and
// rendered as a sample whose palette is then rearranged for the logo. The contrast tests stand
// apart: they check the choice of black or white text on a colour box. Colours are single words
// with red in the lowest byte, so 255 is red and 16711680 is blue.
void writeText(const std::string& path, const std::string& text) { test::WriteBytes(path, {text.begin(), text.end()}); }

TEST(GenFormChoices, NoSectionGivesTheDialogsDefaults)
{
    TempDir dir;
    // The file was never created, and a missing file reads like one without the section.
    const GenFormChoices c = ReadGenFormChoices(IniFile(dir.file("glimmerly.INI")));
    EXPECT_EQ(c, GenFormChoices{});
    EXPECT_EQ(c.shape, 0);
    EXPECT_EQ(c.gradient, 2);
    EXPECT_EQ(c.colors, 8);
    EXPECT_EQ(c.width, 1);
    EXPECT_EQ(c.color1, 255u);
    EXPECT_EQ(c.color2, 16711680u);
    EXPECT_EQ(c.color3, 65280u);
}

TEST(GenFormChoices, StoredItemsAreBroughtIntoTheirGroups)
{
    // The stored number is first clamped to -1 up to count - 1, and then -1 is replaced by the
    // fallback. So 99 of 20 becomes 19, and -5 of 16 becomes -1 and then 8.
    const struct {
        std::int32_t stored;
        int count;
        int fallback;
        int item;
    } cases[] = {
        {99, 20, 0, 19},  // beyond the last item: the last item
        {20, 20, 0, 19},
        {19, 20, 0, 19},
        {0, 20, 3, 0},
        {-1, 16, 8, 8},  // no item chosen: the group's default
        {-5, 16, 8, 8},  // below -1 becomes -1, then the default
        {-2147483647 - 1, 8, 1, 1},
        {2147483647, 2, 0, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GroupItem(c.stored, c.count, c.fallback), c.item) << c.stored << " of " << c.count;
}

TEST(GenFormChoices, ReadsFixedValuesAndWritesAllEightKeysBack)
{
    TempDir dir;
    const std::string path = dir.file("glimmerly.INI");
    // Each key tries another kind of input: too large, too small, valid, not a number, hexadecimal
    // with a dollar sign, and negative. Color2 is left out so that its default shows.
    writeText(path, "[Settings]\nCanDo640x400=1\n[GenForm]\nLeft=10\nShape=99\nColors=-5\nWidth=7\nDirection=1\n"
                    "Gradient=abc\nColor1=$00FF00\nColor3=-1\n");
    GenFormChoices c = ReadGenFormChoices(IniFile(path));
    EXPECT_EQ(c.shape, 19);
    EXPECT_EQ(c.colors, 8);
    EXPECT_EQ(c.width, 7);
    EXPECT_EQ(c.direction, 1);
    EXPECT_EQ(c.gradient, 2);  // not a number: missing
    EXPECT_EQ(c.color1, 0x00FF00u);
    EXPECT_EQ(c.color2, 16711680u);
    EXPECT_EQ(c.color3, 0xFFFFFFu);  // only red, green and blue count

    c.gradient = 3;
    c.color2 = ColorWord(1, 2, 3);
    // The file is loaded before the keys are written, so what the dialog does not own, Left and
    // the Settings section, survives the write.
    IniFile ini(path);
    WriteGenFormChoices(ini, c);
    EXPECT_EQ(ReadGenFormChoices(IniFile(path)), c);
    const IniFile back(path);
    // The fallback -9 is no expected value, so a key that was lost would show up. Shape is now
    // stored as the corrected 19, not the original 99.
    EXPECT_EQ(back.readInteger("GenForm", "Shape", -9), 19);
    EXPECT_EQ(back.readInteger("GenForm", "Colors", -9), 8);
    EXPECT_EQ(back.readInteger("GenForm", "Left", -9), 10);
    EXPECT_EQ(back.readInteger("Settings", "CanDo640x400", -9), 1);
}

TEST(GenFormChoices, OkPassesColoursAndWidthNotTheirItems)
{
    // Items count from 0 and stand for values: colours are 4 * (item + 1), so 15 gives 64 and 8
    // gives 36, and width is item + 1. Shape, direction and gradient are passed on as they are.
    GenFormChoices c;
    c.shape = 14;
    c.direction = 1;
    c.gradient = 0;
    c.colors = 15;
    c.width = 7;
    c.color1 = 1;
    const GenSettings s = SettingsOf(c);
    EXPECT_EQ(s.shape, 14);
    EXPECT_EQ(s.direction, 1);
    EXPECT_EQ(s.gradient, 0);
    EXPECT_EQ(s.colors, 64);
    EXPECT_EQ(s.width, 8);
    EXPECT_EQ(s.color1, 1u);
    const GenSettings d = SettingsOf(GenFormChoices{});
    EXPECT_EQ(d.colors, 36);
    EXPECT_EQ(d.width, 2);
    const GenFormChoices low{.colors = 0, .width = 0};
    EXPECT_EQ(SettingsOf(low).colors, 4);
    EXPECT_EQ(SettingsOf(low).width, 1);
}

TEST(ColorBoxText, BlackOrWhiteWhicheverContrastsMore)
{
    // The two greys at the top are neighbours on either side of the point where the better text
    // colour changes, so a small error in the luminance formula would flip one of them.
    const struct {
        std::uint8_t r, g, b;
        bool black;
    } cases[] = {
        {117, 117, 117, false},                                             // white 4.61:1, black 4.56:1
        {118, 118, 118, true},                                              // black 4.62:1, white 4.54:1
        {0, 0, 0, false},       {255, 255, 255, true}, {0, 0, 255, false},  // pure blue: black would be 2.4:1
        {255, 0, 0, true},                                                  // pure red: black 5.3:1, white 4.0:1
        {0, 255, 0, true},      {128, 0, 128, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BlackTextOn(ColorWord(c.r, c.g, c.b)), c.black) << int{c.r} << "," << int{c.g} << "," << int{c.b};
}

TEST(ColorBoxText, EveryColourGetsADigitOfAtLeast4Point5To1)
{
    EXPECT_NEAR(ContrastRatio(ColorWord(0, 0, 0), ColorWord(255, 255, 255)), 21.0, 1e-9);
    EXPECT_NEAR(ContrastRatio(ColorWord(255, 255, 255), ColorWord(0, 0, 0)), 21.0, 1e-9);
    double worst = 21;
    // Steps of 3 keep the test quick at 86 values a channel and still hit both 0 and 255.
    for (int r = 0; r < 256; r += 3)
        for (int g = 0; g < 256; g += 3)
            for (int b = 0; b < 256; b += 3) {
                const std::uint32_t box =
                    ColorWord(static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g), static_cast<std::uint8_t>(b));
                const std::uint32_t digit = BlackTextOn(box) ? ColorWord(0, 0, 0) : ColorWord(255, 255, 255);
                worst = std::min(worst, ContrastRatio(box, digit));
            }
    // The ratios against black and white multiply to 21, so the better one is at least the square
    // root of 21, about 4.58.
    EXPECT_GE(worst, 4.5);
}

TEST(SampleAsLogo, PutsTheGradientInTheTopBandInItsOrder)
{
    GenSettings settings;
    settings.colors = 12;
    settings.gradient = 0;
    const GenSample sample = RenderSample(settings, 1);
    std::uint32_t state = 1;
    // The picture is rendered from the same settings and seed as the sample, so that both belong
    // together.
    const LogoBandSample logo = SampleAsLogo(sample, RenderPicture(settings, state));
    // The 12 gradient colours take the last palette entries: 256 - 12 = 244.
    EXPECT_EQ(logo.firstCycled, 244);
    ASSERT_EQ(logo.pixels.size(), sample.pixels.size());
    for (std::size_t i = 0; i < sample.pixels.size(); ++i) {
        ASSERT_GE(logo.pixels[i], 244) << i;
        // The indexes may differ between the two, so the colours they lead to are compared, pixel
        // by pixel.
        const RgbQuad& before = sample.palette[sample.pixels[i]];
        const RgbQuad& after = logo.palette[logo.pixels[i]];
        ASSERT_EQ(std::tie(before.rgbRed, before.rgbGreen, before.rgbBlue),
                  std::tie(after.rgbRed, after.rgbGreen, after.rgbBlue))
            << i;
    }
    EXPECT_EQ(logo.palette[244].rgbRed, 255);   // colour 1, red, at the band's foot
    EXPECT_EQ(logo.palette[255].rgbBlue, 255);  // colour 2, blue, at its top
}

}  // namespace
}  // namespace glimmerly
