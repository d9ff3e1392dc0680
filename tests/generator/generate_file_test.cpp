// SPDX-License-Identifier: GPL-3.0-or-later
// GenerateFile: the exact file layout, the pixels against a whole-picture
// reference, every shape/direction/gradient, repeatable randomness, and
// failures that leave the old file alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <dirent.h>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "fixtures/bmp_builder.h"
#include "fixtures/child_process.h"
#include "generator/generate_file.h"
#include "generator/gradient_palette.h"
#include "generator/pixel_value.h"
#include "generator/random_below.h"
#include "platform/io_error.h"
#include "slots/bitmap_stuff.h"

namespace glimmerly {
namespace {

using test::ReadBytes;
using test::TempDir;

// Joins four bytes, lowest first, as BMP headers store them: 36 04 00 00 (hex) at offset 10 gives
// 0x436 = 1078. Each byte is widened to 32 unsigned bits before the shift, because a byte promoted
// to int and shifted by 24 could reach the sign bit. There is no bounds check, so a caller must
// make sure of the size first.
std::uint32_t U32At(const std::vector<std::uint8_t>& b, std::size_t at)
{
    return static_cast<std::uint32_t>(b[at]) | static_cast<std::uint32_t>(b[at + 1]) << 8 |
           static_cast<std::uint32_t>(b[at + 2]) << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}
// Returns 32 bits although it reads only two bytes, so that it can share a conditional expression
// and an expected value with U32At. The letters B (0x42) and M (0x4D) come out as 0x4D42.
std::uint32_t U16At(const std::vector<std::uint8_t>& b, std::size_t at)
{
    return static_cast<std::uint32_t>(b[at]) | static_cast<std::uint32_t>(b[at + 1]) << 8;
}

// Seeds the shared generator state just before the call, which makes the bytes repeatable whatever
// ran earlier. The file stays on disk at the path, and some callers go on to open it there.
std::vector<std::uint8_t> Generated(const std::string& path, const GenSettings& s, std::uint32_t seed)
{
    RandomState = seed;
    GenerateFile(path, s);
    return ReadBytes(path);
}

TEST(GenerateFile, HeadersAndColourTableAreExact)
{
    TempDir dir;
    GenSettings s;  // the dialog's defaults
    const auto b = Generated(dir.file("gen.bmp"), s, 1);
    // 14 bytes of file header, 40 of info header, 256 * 4 of colour table and 320 * 400 pixels
    // make 129078. Rows need no padding, as 320 is a multiple of 4. This has to be an ASSERT,
    // since the reads below index into the buffer unchecked.
    ASSERT_EQ(b.size(), 129078u);
    struct Field {
        std::size_t offset, size;
        std::uint32_t value;
        const char* name;
    };
    const Field fields[] = {
        {0, 2, 0x4D42, "type BM"}, {2, 4, 129078, "file size"},   {6, 2, 0, "reserved 1"},
        {8, 2, 0, "reserved 2"},   {10, 4, 1078, "pixel offset"}, {14, 4, 40, "info size"},
        {18, 4, 320, "width"},     {22, 4, 400, "height"},        {26, 2, 1, "planes"},
        {28, 2, 8, "bits"},        {30, 4, 0, "compression"},     {34, 4, 0, "image size"},
        {38, 4, 3780, "x pels"},   {42, 4, 3790, "y pels"},       {46, 4, 0, "colours used"},
        {50, 4, 0, "important"},
    };
    for (const Field& f : fields)
        EXPECT_EQ(f.size == 2 ? U16At(b, f.offset) : U32At(b, f.offset), f.value) << f.name;

    // The expected table is built from the same settings, so this checks where and how the palette
    // is stored; its colours have tests of their own. It starts at 54, right after the two
    // headers.
    const auto table = EncodePalette(GradientPalette(s.gradient, s.colors, s.color1, s.color2, s.color3));
    EXPECT_TRUE(std::equal(table.begin(), table.end(), b.begin() + 54));
}

// The reference computes the picture pixel by pixel with PixelValue and
// lays it out bottom row first.
TEST(GenerateFile, PixelsMatchAWholePictureReference)
{
    TempDir dir;
    for (const int shape : {shHalfCircle, shSine, shRandom, shFuzzyCircle, shMandelII}) {
        GenSettings s;
        s.shape = shape;
        s.direction = 1;
        s.colors = 20;
        s.width = 3;
        // The reference loop must start from the seed later passed to Generated and visit pixels
        // in the same order, row 0 first and left to right. Random shapes draw numbers as they go,
        // so another order would give another picture.
        RandomState = 4242;
        std::vector<std::uint8_t> picture;
        // R = 0 is the bottom row, which is also the first one stored in the file. Colour numbers
        // start at 1 and the gradient at palette entry 10, hence the added 9: with 20 colours the
        // bytes run from 10 to 29.
        for (std::int32_t R = 0; R < 400; ++R)
            for (std::int32_t C = 0; C < 320; ++C)
                picture.push_back(static_cast<std::uint8_t>(9 + PixelValue(R, C, shape, 1, 20, 3)));
        const auto b = Generated(dir.file("gen.bmp"), s, 4242);
        ASSERT_EQ(b.size(), 129078u);
        EXPECT_TRUE(std::equal(picture.begin(), picture.end(), b.begin() + 1078))
            << kShapeNames[static_cast<std::size_t>(shape)];
    }
}

TEST(GenerateFile, EveryShapeDirectionAndGradientMakesAFinishedBitmap)
{
    TempDir dir;
    const std::string path = dir.file("gen.bmp");
    int combination = 0;
    for (int shape = 0; shape < kShapeCount; ++shape) {
        for (int direction = 0; direction < 2; ++direction) {
            for (int gradient = 0; gradient < 4; ++gradient, ++combination) {
                GenSettings s;
                s.shape = shape;
                s.direction = direction;
                s.gradient = gradient;
                // The running count spreads colours over 4, 8 ... 64 and widths over 1 to 8
                // without more loops. Combination 17, for example, gives 4 * (1 + 1) = 8 colours
                // and width 2. The count also serves as the seed, so a failing case can be
                // repeated.
                s.colors = 4 * (combination % 16 + 1);
                s.width = combination % 8 + 1;
                const std::string what = std::string(kShapeNames[static_cast<std::size_t>(shape)]) + " dir " +
                                         std::to_string(direction) + " gradient " + std::to_string(gradient) + " N " +
                                         std::to_string(s.colors) + " W " + std::to_string(s.width);
                const auto b = Generated(path, s, static_cast<std::uint32_t>(combination));
                ASSERT_EQ(b.size(), 129078u) << what;
                // Pixels must stay inside the gradient entries: 10 to 73 for 64 colours. A byte
                // outside would pick up a system colour or an unused entry.
                const auto [lo, hi] = std::minmax_element(b.begin() + 1078, b.end());
                EXPECT_GE(*lo, 10) << what;
                EXPECT_LE(*hi, s.colors + 9) << what;

                // Reads the file back through the program's own reader, where nullopt means no
                // message. The colour count is only an upper bound, as a shape need not use every
                // colour it is given.
                TBitmapStuff slot;
                ASSERT_EQ(ReadBitmap(path, slot), std::nullopt) << what;
                EXPECT_EQ(slot.Status, stFullSize) << what;
                CountColors(slot);
                EXPECT_LE(slot.ColorsPresent, s.colors) << what;
            }
        }
    }
    // Every round wrote to the same path, so a second name here would be a leftover temporary
    // file.
    EXPECT_EQ(test::NamesIn(dir.path()), std::vector<std::string>{"gen.bmp"});
}

TEST(GenerateFile, SameSeedSameFileAndTheStateRunsOn)
{
    TempDir dir;
    // These shapes draw random numbers. The width must be above 1, because a fuzzy circle of width
    // 1 equals the plain circle and the third file would then not differ from the first.
    for (const int shape : {shRandom, shFuzzyCircle}) {
        GenSettings s;
        s.shape = shape;
        s.width = 8;
        const auto first = Generated(dir.file("a.bmp"), s, 2024);
        EXPECT_EQ(Generated(dir.file("b.bmp"), s, 2024), first) << kShapeNames[static_cast<std::size_t>(shape)];
        // Without a new seed the next file goes on from where the last ended.
        GenerateFile(dir.file("c.bmp"), s);
        EXPECT_NE(ReadBytes(dir.file("c.bmp")), first) << kShapeNames[static_cast<std::size_t>(shape)];
    }
}

// The two seeds differ on purpose: at width 1 the random part can only be 0, so the seed must not
// show in the file.
TEST(GenerateFile, FuzzyCircleOfWidthOneIsTheCircleFile)
{
    TempDir dir;
    GenSettings fuzzy;
    fuzzy.shape = shFuzzyCircle;
    fuzzy.width = 1;
    GenSettings circle = fuzzy;
    circle.shape = shCircle;
    EXPECT_EQ(Generated(dir.file("f.bmp"), fuzzy, 5), Generated(dir.file("c.bmp"), circle, 9));
}

TEST(GenerateFile, ReplacesAnExistingFile)
{
    TempDir dir;
    const std::string path = dir.file("Glimmerly_gen.bmp");
    test::WriteBytes(path, {1, 2, 3});
    GenSettings s;
    s.shape = shSpiral;
    const auto b = Generated(path, s, 0);
    EXPECT_EQ(b.size(), 129078u);
    EXPECT_EQ(test::NamesIn(dir.path()), std::vector<std::string>{"Glimmerly_gen.bmp"});
}

TEST(GenerateFile, MissingFolderIsFileNotFound)
{
    TempDir dir;
    try {
        // The missing parent folders must not be created along the way, which the empty listing at
        // the end confirms.
        GenerateFile(dir.file("no/such/gen.bmp"), GenSettings{});
        FAIL() << "no error";
    } catch (const IoError& e) {
        EXPECT_STREQ(e.what(), "File not found");
    }
    EXPECT_TRUE(test::NamesIn(dir.path()).empty());
}

// A write that fails half way leaves the old file as it was and no
// temporary file behind.
TEST(GenerateFile, FullDiskKeepsTheOldFile)
{
    TempDir dir;
    const std::string path = dir.file("gen.bmp");
    test::WriteBytes(path, {'o', 'l', 'd'});
    // The lambda reports through its return text: empty means the expected error came, anything
    // else says what happened instead and is printed by the check below. A finished file needs
    // 129078 bytes, far more than the 50000 given here.
    const std::string result = test::RunInChild(
        [&]() -> std::string {
            try {
                GenerateFile(path, GenSettings{});
                return "no error";
            } catch (const IoError& e) {
                return std::string(e.what()) == "Disk full" ? "" : std::string("wrong text: ") + e.what();
            }
        },
        false, 50000);
    EXPECT_EQ(result, "");
    EXPECT_EQ(ReadBytes(path), (std::vector<std::uint8_t>{'o', 'l', 'd'}));
    EXPECT_EQ(test::NamesIn(dir.path()), std::vector<std::string>{"gen.bmp"});
}

TEST(GenerateFile, ReadOnlyFolderIsAccessDenied)
{
    TempDir dir;
    const std::string folder = dir.file("ro");
    // Mode 0555 lets the folder be entered and listed but not written, so the listing at the end
    // still works. Permission bits do not hold back the superuser, so the result depends on the
    // user the call runs as.
    ASSERT_EQ(::mkdir(folder.c_str(), 0555), 0);
    const std::string result = test::RunInChild(
        [&]() -> std::string {
            try {
                GenerateFile(folder + "/gen.bmp", GenSettings{});
                return "no error";
            } catch (const IoError& e) {
                return std::string(e.what()) == "File access denied" ? "" : std::string("wrong text: ") + e.what();
            }
        },
        true);
    EXPECT_EQ(result, "");
    EXPECT_TRUE(test::NamesIn(folder).empty());
}

TEST(GenerateFile, RefusesColourCountsAndWidthsTheRenderersCannotTake)
{
    TempDir dir;
    // Each pair breaks one rule and keeps the other value valid: no colours, a count that is not a
    // multiple of 4, one above 64, then widths just below and just above 1 to 8. The refusal is an
    // invalid_argument, not an IoError, and leaves no file.
    for (const auto& [colors, width] : std::vector<std::pair<int, int>>{{0, 2}, {30, 2}, {68, 2}, {36, 0}, {36, 9}}) {
        GenSettings s;
        s.colors = colors;
        s.width = width;
        EXPECT_THROW(GenerateFile(dir.file("gen.bmp"), s), std::invalid_argument) << colors << " " << width;
    }
    EXPECT_TRUE(test::NamesIn(dir.path()).empty());
}

}  // namespace
}  // namespace glimmerly
