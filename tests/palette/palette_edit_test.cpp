// SPDX-License-Identifier: GPL-3.0-or-later
// The palette dialog's rules: the rows it lists, the values it marks, what
// an edit's text does, and Copy from above.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "palette/palette_edit.h"

namespace glimmerly {
namespace {

// Checks PaletteEdit, which is built from a colour table and pixel counts: the rows it lists, how
// edits and copies alter its working palette, and when a value is marked as changed. EditOf joins
// the colours of Ramp with the counts of CountsOf, and the tests compare the outcome with a fresh
// Ramp, which is the same on every call. Entry i holds blue i, green 255 - i, red i / 2 and
// reserved i ^ 0x5A, so entry 100 is 100, 155, 50, 62. Rows count from 1, colour indices from 0.
ColorTable Ramp()
{
    ColorTable p{};
    for (int i = 0; i < 256; ++i)
        p[static_cast<std::size_t>(i)] = RgbQuad{static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i),
                                                 static_cast<std::uint8_t>(i / 2), static_cast<std::uint8_t>(i ^ 0x5A)};
    return p;
}

// The added 10 keeps the count above zero even for index 0, which would otherwise look unused.
std::array<std::int32_t, 256> CountsOf(const std::vector<int>& used)
{
    std::array<std::int32_t, 256> counts{};
    for (const int i : used)
        counts[static_cast<std::size_t>(i)] = 10 + i;
    return counts;
}

// The last argument is the number of distinct used colours, so `used` must not repeat an index: a
// repeat would raise the size but not the number of non-zero counts.
PaletteEdit EditOf(const std::vector<int>& used)
{
    return PaletteEdit(Ramp(), CountsOf(used), static_cast<std::int32_t>(used.size()));
}

TEST(PaletteEdit, ListsTheUsedIndicesAscending)
{
    // By index the counts are 2, 127995, 1 and 2, so neither order by count would give the
    // expected list.
    std::array<std::int32_t, 256> counts{};
    counts[200] = 1;
    counts[3] = 128000 - 5;
    counts[0] = 2;
    counts[255] = 2;
    counts[7] = -1;  // no pixels: not listed
    const PaletteEdit edit(Ramp(), counts, 4);
    ASSERT_EQ(edit.rowCount(), 4);
    // Index 0 is a real entry here and also the filler after the last row, so rowCount has to tell
    // the two apart.
    EXPECT_EQ(edit.indexOfRow(1), 0);
    EXPECT_EQ(edit.indexOfRow(2), 3);
    EXPECT_EQ(edit.indexOfRow(3), 200);
    EXPECT_EQ(edit.indexOfRow(4), 255);
    for (std::size_t i = 4; i < 256; ++i)
        EXPECT_EQ(edit.rowIndex()[i], 0) << "bytes after the last listed index are 0";
    EXPECT_EQ(edit.selectedRow(), 1);
}

TEST(PaletteEdit, DetailsDescribeTheSelectedRowWithoutChangingAColour)
{
    PaletteEdit edit = EditOf({4, 9, 17});
    const PaletteDetails first = edit.details();
    EXPECT_EQ(first.indexText, "4");
    // Entry 4 has red 2, green 251 and blue 4: three different values, so swapped components would
    // show.
    EXPECT_EQ(first.redText, std::to_string(Ramp()[4].rgbRed));
    EXPECT_EQ(first.greenText, std::to_string(Ramp()[4].rgbGreen));
    EXPECT_EQ(first.blueText, std::to_string(Ramp()[4].rgbBlue));
    EXPECT_FALSE(first.copyAboveEnabled);

    edit.select(3);
    EXPECT_EQ(edit.details().indexText, "17");
    EXPECT_TRUE(edit.details().copyAboveEnabled);
    edit.select(4);  // not listed: the selection stays
    edit.select(0);
    // Rows 4 and 0 lie just outside the valid range of 1 to 3.
    EXPECT_EQ(edit.selectedRow(), 3);
    EXPECT_EQ(edit.workPalette(), Ramp());
}

TEST(PaletteEdit, OneUsedIndexGivesOneRowAndNoCopyFromAbove)
{
    PaletteEdit edit = EditOf({42});
    EXPECT_EQ(edit.rowCount(), 1);
    EXPECT_FALSE(edit.details().copyAboveEnabled);
    // With no row above, the call returns false and must leave both palette and selection alone.
    EXPECT_FALSE(edit.copyFromAbove());
    EXPECT_EQ(edit.workPalette(), Ramp());
    EXPECT_EQ(edit.selectedRow(), 1);
}

// Two kinds of bad text differ: an integer outside 0 to 255 is refused and the old value stays,
// while text that is no integer is taken as 0. So "256" leaves 50, but "12a" gives 0 and not 12.
TEST(PaletteEdit, EditTextRules)
{
    const struct {
        const char* text;
        bool taken;
        std::uint8_t value;  // the red component afterwards; it was 50
    } cases[] = {
        {"0", true, 0},           {"255", true, 255}, {"17", true, 17},    {"+9", true, 9},
        {"256", false, 50},       {"-1", false, 50},  {"1000", false, 50}, {"", true, 0},
        {"abc", true, 0},         {"12a", true, 0},   {"-", true, 0},      {" 5", true, 0},
        {"99999999999", true, 0},  // too long for an integer: no integer
    };
    for (const auto& c : cases) {
        // A new edit for each case, since a taken text would change the 50 that the next case
        // starts from.
        PaletteEdit edit = EditOf({100});
        ASSERT_EQ(edit.colorOfRow(1).rgbRed, 50);
        EXPECT_EQ(edit.editComponent(ColorComponent::Red, c.text), c.taken) << '"' << c.text << '"';
        EXPECT_EQ(edit.colorOfRow(1).rgbRed, c.value) << '"' << c.text << '"';
        EXPECT_EQ(edit.colorOfRow(1).rgbGreen, Ramp()[100].rgbGreen);
        EXPECT_EQ(edit.colorOfRow(1).rgbReserved, Ramp()[100].rgbReserved);
    }
}

TEST(PaletteEdit, EachEditSetsItsOwnComponentOfTheSelectedRow)
{
    PaletteEdit edit = EditOf({1, 2, 3});
    // Indices 1, 2 and 3 are listed, so row 2 happens to be colour index 2 as well.
    edit.select(2);
    edit.editComponent(ColorComponent::Red, "11");
    edit.editComponent(ColorComponent::Green, "22");
    edit.editComponent(ColorComponent::Blue, "33");
    // RgbQuad is filled in the order blue, green, red, reserved, hence 33 before 11.
    EXPECT_EQ(edit.workPalette()[2], (RgbQuad{33, 22, 11, Ramp()[2].rgbReserved}));
    EXPECT_EQ(edit.workPalette()[1], Ramp()[1]);
    EXPECT_EQ(edit.workPalette()[3], Ramp()[3]);
    EXPECT_EQ(edit.slotPalette(), Ramp()) << "only the working copy changes";
}

TEST(PaletteEdit, ChangedMarksFollowTheSlotsColour)
{
    PaletteEdit edit = EditOf({50, 60});
    // Green of entry 50 is 255 - 50 = 205; typing it again later has to clear the mark, so the
    // mark depends on the value and not on whether an edit took place.
    const std::string oldGreen = std::to_string(Ramp()[50].rgbGreen);
    EXPECT_FALSE(edit.changed(1, ColorComponent::Green));
    edit.editComponent(ColorComponent::Green, "0");
    EXPECT_TRUE(edit.changed(1, ColorComponent::Green));
    EXPECT_FALSE(edit.changed(1, ColorComponent::Red));
    EXPECT_FALSE(edit.changed(2, ColorComponent::Green));
    edit.editComponent(ColorComponent::Green, oldGreen);
    EXPECT_FALSE(edit.changed(1, ColorComponent::Green)) << "changed back: regular again";
}

TEST(PaletteEdit, CopyFromAboveStepsOneRowPerPress)
{
    PaletteEdit edit = EditOf({10, 20, 30, 40, 50, 60});
    edit.select(2);
    // Each press copies the row above into the selected row and then moves down, so the next press
    // passes on the colour just copied. Starting at row 2, three presses fill rows 2, 3 and 4 with
    // row 1's colour and end on row 5.
    for (int press = 0; press < 3; ++press)
        EXPECT_TRUE(edit.copyFromAbove());
    EXPECT_EQ(edit.selectedRow(), 5);
    EXPECT_EQ(edit.details().indexText, "50");
    const RgbQuad top = Ramp()[10];
    for (const int index : {20, 30, 40}) {
        const RgbQuad& c = edit.workPalette()[static_cast<std::size_t>(index)];
        EXPECT_EQ(c.rgbRed, top.rgbRed) << index;
        EXPECT_EQ(c.rgbGreen, top.rgbGreen) << index;
        EXPECT_EQ(c.rgbBlue, top.rgbBlue) << index;
        EXPECT_EQ(c.rgbReserved, Ramp()[static_cast<std::size_t>(index)].rgbReserved) << "reserved byte kept";
    }
    // Row 5 is selected by now but has not been written, as the copy comes before the step down.
    EXPECT_EQ(edit.workPalette()[50], Ramp()[50]);
    EXPECT_EQ(edit.workPalette()[60], Ramp()[60]);
}

TEST(PaletteEdit, CopyFromAboveOnTheLastRowCopiesAndStays)
{
    PaletteEdit edit = EditOf({7, 8, 9});
    edit.select(3);
    EXPECT_TRUE(edit.copyFromAbove());
    EXPECT_EQ(edit.selectedRow(), 3);
    EXPECT_EQ(edit.details().indexText, "9");
    EXPECT_EQ(edit.workPalette()[9].rgbRed, Ramp()[8].rgbRed);
    // Blue shows the copy: it goes from 9 to 8.
    EXPECT_EQ(edit.workPalette()[9].rgbBlue, Ramp()[8].rgbBlue);
    // Pressing again copies the same colour once more, and still stays.
    EXPECT_TRUE(edit.copyFromAbove());
    EXPECT_EQ(edit.selectedRow(), 3);
}

}  // namespace
}  // namespace glimmerly
