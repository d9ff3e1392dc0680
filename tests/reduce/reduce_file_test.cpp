// SPDX-License-Identifier: GPL-3.0-or-later
// ReduceColors on files: the headers it keeps and changes, pixels passed
// through the translation table in their stored row order, the slot after,
// the foreground colour taken from the file, and a read-back by Pillow and
// ImageMagick.
#include <gtest/gtest.h>

#include "fixtures/bmp_builder.h"
#include "fixtures/whole_picture.h"
#include "reduce/reduce_colors.h"

namespace glimmerly {
namespace {

// 120 colours with uneven counts; the first stored pixel is index 17.
test::BitmapLayout StaticLayout()
{
    test::BitmapLayout spec;
    spec.reserved1 = 5;
    spec.reserved2 = 6;
    spec.clrImportant = 7;
    spec.xPels = 1;
    spec.yPels = 2;
    // Blue is i * 2, which differs for each index from 0 to 119, so no two used colours are equal
    // and none unite before folding.
    spec.color = [](int i) {
        return RgbQuad{static_cast<std::uint8_t>(i * 2), static_cast<std::uint8_t>((i * 37) % 256),
                       static_cast<std::uint8_t>(255 - i), 0};
    };
    // Values of v below 500 give indices 0 to 19, the rest 20 to 119: x = 25, y = 0 makes v = 625
    // and index 45. The formula would give the first pixel index 0, which stays in front anyway
    // and so could not show that the foreground was honoured.
    spec.pixel = [](int x, int y) {
        if (x == 0 && y == 0)
            return std::uint8_t{17};
        const int v = (x * x + y * 7) % 1000;
        return static_cast<std::uint8_t>(v < 500 ? v % 20 : 20 + v % 100);
    };
    return spec;
}

test::Canvas Translated(const test::StoredPicture& source, const std::array<std::uint8_t, 256>& table)
{
    test::Canvas out = test::BlankCanvas();
    for (std::int64_t y = 0; y < 400; ++y)
        for (std::int64_t x = 0; x < 320; ++x)
            out[static_cast<std::size_t>(y * 320 + x)] = table[source.at(x, y)];
    return out;
}

// infoSize and clrUsed shape only the input file. Whatever they are, the reduced file is expected
// to have a 40-byte info header and biClrUsed 0.
struct FileCase {
    const char* name;
    bool foreground;
    std::uint32_t infoSize;
    std::int32_t clrUsed;
};

void PrintTo(const FileCase& c, std::ostream* os) { *os << c.name; }

class ReduceFile : public ::testing::TestWithParam<FileCase> {};

TEST_P(ReduceFile, WritesTheTranslatedPixelsAndTakesTheNewFileIntoTheSlot)
{
    const FileCase c = GetParam();
    test::TempDir dir;
    const std::string source = dir.file("static.bmp");
    test::BitmapLayout spec = StaticLayout();
    spec.infoSize = c.infoSize;
    spec.clrUsed = c.clrUsed;
    test::WriteBmp(source, spec);
    TBitmapStuff slot;
    ASSERT_FALSE(ReadBitmap(source, slot));
    CountColors(slot);
    ASSERT_EQ(slot.ColorsPresent, 120);
    // Copied after CountColors, so it holds the pixel counts the plan below needs, and before
    // ReduceColors, which puts the new file's palette and headers into the slot.
    const TBitmapStuff before = slot;

    const std::string target = dir.file("fewer.BMP");
    const int kept = ReduceColors(slot, target, 56, c.foreground);

    // ReduceColors gets only a flag and finds the foreground index in the file; here the plan is
    // told 17, the first stored pixel, so the two agree only if that pixel was used.
    const ColorReduction plan = PlanReduction(before.Palette, before.PixelCounts, 56, c.foreground ? 17 : -1);
    EXPECT_EQ(kept, 56);
    // Only the two reserved words and clrImportant are carried over from the source, and sizeImage
    // is 320 * 400 = 128000. The source's xPels and yPels are not copied, so the expected file has
    // FinishedHeader's own values there.
    test::FinishedHeader header;
    header.reserved1 = 5;
    header.reserved2 = 6;
    header.sizeImage = 128000;
    header.clrImportant = 7;
    const auto expected =
        test::FinishedFile(header, plan.palette, Translated(test::LoadStoredPicture(source), plan.table));
    EXPECT_EQ(test::FirstDifference(test::ReadBytes(target), expected), "");

    EXPECT_EQ(slot.FileName, target);
    EXPECT_EQ(slot.Status, before.Status);
    EXPECT_EQ(slot.Palette, plan.palette);
    EXPECT_EQ(slot.InfoHeader.biSize, 40u);
    EXPECT_EQ(slot.InfoHeader.biClrUsed, 0);
    // 14 bytes of file header and 40 of info header put the colour table at 54; 256 entries of 4
    // bytes then put the pixels at 1078.
    EXPECT_EQ(slot.FileHeader.bfOffBits, 1078u);
    EXPECT_EQ(slot.ColorTableOffset, 54);
    // The counts are taken afresh, so this shows that each of the 56 kept entries really has
    // pixels.
    CountColors(slot);
    EXPECT_EQ(slot.ColorsPresent, 56);
    if (c.foreground) {  // the foreground colour keeps its own colour
        EXPECT_EQ(slot.Palette[plan.table[17]],
                  (RgbQuad{before.Palette[17].rgbBlue, before.Palette[17].rgbGreen, before.Palette[17].rgbRed, 0}));
    }

    const auto outside =
        test::CheckWithOutsideReaders(target, plan.palette, Translated(test::LoadStoredPicture(source), plan.table));
    EXPECT_EQ(outside.problems, "");
}

INSTANTIATE_TEST_SUITE_P(Cases, ReduceFile,
                         ::testing::Values(FileCase{"Plain", false, 40, 0}, FileCase{"Foreground", true, 40, 0},
                                           // A GIMP-style header and a short colour table: pixels are
                                           // still read from where the file says.
                                           FileCase{"LongHeaderShortTable", false, 124, 120}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

// Each row has 10 pixels of index 0, 290 of index 200 and 20 of index 3. By popularity alone index
// 0 would come last, so the order 0, 200, 3 shows both the sorting and the fixed first place, with
// nothing folded.
TEST(ReduceColors, AlreadyFewEnoughColorsAreStillCompactedInPopularityOrder)
{
    test::TempDir dir;
    test::BitmapLayout spec;
    // Index 200 is the most used; index 0 stays first regardless.
    spec.pixel = [](int x, int) { return static_cast<std::uint8_t>(x < 10 ? 0 : x < 300 ? 200 : 3); };
    test::WriteBmp(dir.file("s.bmp"), spec);
    TBitmapStuff slot;
    ASSERT_FALSE(ReadBitmap(dir.file("s.bmp"), slot));
    CountColors(slot);
    const ColorTable old = slot.Palette;
    EXPECT_EQ(ReduceColors(slot, dir.file("s2.bmp"), 100, false), 3);
    auto colorOf = [](const RgbQuad& q) { return RgbQuad{q.rgbBlue, q.rgbGreen, q.rgbRed, 0}; };
    EXPECT_EQ(slot.Palette[0], colorOf(old[0]));
    EXPECT_EQ(slot.Palette[1], colorOf(old[200]));
    EXPECT_EQ(slot.Palette[2], colorOf(old[3]));
    EXPECT_EQ(slot.Palette[3], RgbQuad{});
    // Columns 0, 10 and 300 of the first stored row, one in each band; the old indices 0, 200 and
    // 3 must have become 0, 1 and 2.
    const auto bytes = test::ReadBytes(dir.file("s2.bmp"));
    EXPECT_EQ(bytes[1078 + 0], 0);
    EXPECT_EQ(bytes[1078 + 10], 1);
    EXPECT_EQ(bytes[1078 + 300], 2);
}

// The line break in the file name must come out as a visible \n, so the message stays on one line.
TEST(ReduceColorsRefusal, TakesOnlyA320x400Bitmap)
{
    TBitmapStuff slot;
    EXPECT_EQ(ReduceColorsRefusal(slot).value_or(""), "There is no bitmap to reduce");
    slot.FileName = "/d/small\n.bmp";
    slot.InfoHeader.biWidth = 100;
    slot.InfoHeader.biHeight = 80;
    slot.InfoHeader.biPlanes = 1;
    slot.Status = stMustResize;
    EXPECT_EQ(
        ReduceColorsRefusal(slot).value_or(""),
        "/d/small\\n.bmp is 100x80; only 320x400 256-color bitmaps can be reduced (tile, chop or center it first)");
    // The header still says 100x80 here, so it is the status alone that lifts the refusal.
    for (const TBitmapStatus status : {stFullSize, stStillLogo, stAnimatedLogo}) {
        slot.Status = status;
        EXPECT_FALSE(ReduceColorsRefusal(slot)) << StatusName(status);
    }
}

}  // namespace
}  // namespace glimmerly
