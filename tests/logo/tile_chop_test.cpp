// SPDX-License-Identifier: GPL-3.0-or-later
// TileChopBitmap against a whole-picture reference over the sizes that show
// each mode and edge: doubling, halving, tiling, chopping, filler bytes.
#include <gtest/gtest.h>

#include <climits>

#include "fixtures/bmp_builder.h"
#include "fixtures/whole_picture.h"
#include "logo/tile_chop.h"
#include "platform/io_error.h"

namespace glimmerly {
namespace {

using test::Canvas;
using test::StoredPicture;

// What tiling must give, read straight off the whole source: the picture
// anchored top-left, each axis repeated with the picture's width (at most
// 640 columns) as its period; filler bytes are never part of it.
Canvas TiledReference(const StoredPicture& src)
{
    const std::int64_t w = src.width, h = src.height;
    const std::int64_t n = std::min<std::int64_t>(w, 640);
    Canvas out = test::BlankCanvas();
    for (std::int64_t top = 0; top < 400; ++top)
        for (std::int64_t x = 0; x < 320; ++x) {
            std::uint8_t v;
            if (w == 320 && h == 400)
                v = src.at(x, top);
            else if (w <= 320 && h <= 200)
                v = src.at(x % n, (top / 2) % h);
            else
                v = src.at(2 * (x % ((n + 1) / 2)), top % h);  // columns 0, 2, 4 ... below n
            out[static_cast<std::size_t>(top * 320 + x)] = v;
        }
    return out;
}

test::BitmapLayout SourceLayout(std::int32_t w, std::int32_t h)
{
    test::BitmapLayout spec;
    spec.width = w;
    spec.height = h;
    spec.reserved1 = 0x1234;
    spec.reserved2 = 0xBEEF;
    spec.xPels = 2835;
    spec.clrImportant = 9;
    // Reserved palette bytes are copied along too, so make them visible.
    spec.color = [](int i) {
        return RgbQuad{static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i),
                       static_cast<std::uint8_t>(i * 7), static_cast<std::uint8_t>(i * 3)};
    };
    spec.pixel = [](int x, int y) { return static_cast<std::uint8_t>(1 + (x * 7 + y * 13) % 251); };
    return spec;
}

struct TileCase {
    std::int32_t width, height;
};

void PrintTo(const TileCase& c, std::ostream* os) { *os << c.width << "x" << c.height; }

class TileSizes : public ::testing::TestWithParam<TileCase> {};

TEST_P(TileSizes, WritesTheReferencePictureWithTheTiledHeaders)
{
    const TileCase c = GetParam();
    test::TempDir dir;
    const std::string source = dir.file("source.bmp");
    test::WriteBmp(source, SourceLayout(c.width, c.height));
    TBitmapStuff slot;
    ASSERT_FALSE(ReadBitmap(source, slot));
    const ColorTable palette = slot.Palette;

    const std::string target = dir.file("tiled.bmp");
    TileChopBitmap(slot, target);

    test::FinishedHeader header;
    header.reserved1 = 0x1234;
    header.reserved2 = 0xBEEF;
    const auto expected = test::FinishedFile(header, palette, TiledReference(test::LoadStoredPicture(source)));
    EXPECT_EQ(test::FirstDifference(test::ReadBytes(target), expected), "");

    EXPECT_EQ(slot.FileName, target);
    EXPECT_EQ(slot.Status, stFullSize);
    EXPECT_EQ(slot.Palette, palette);
    EXPECT_EQ(slot.FileHeader.bfSize, 129078u);
    EXPECT_EQ(slot.FileHeader.bfOffBits, 1078u);
    EXPECT_EQ(slot.InfoHeader.biWidth, 320);
    EXPECT_EQ(slot.InfoHeader.biHeight, 400);
    EXPECT_EQ(slot.InfoHeader.biClrImportant, 0);
    EXPECT_EQ(slot.ColorTableOffset, 54);
    // What the slot now says is what a fresh read of the file says.
    TBitmapStuff reread;
    ASSERT_FALSE(ReadBitmap(target, reread));
    EXPECT_EQ(reread.FileHeader, slot.FileHeader);
    EXPECT_EQ(reread.InfoHeader, slot.InfoHeader);
}

INSTANTIATE_TEST_SUITE_P(Sizes, TileSizes,
                         ::testing::Values(TileCase{160, 100}, TileCase{320, 200}, TileCase{640, 480},
                                           TileCase{800, 600}, TileCase{321, 200}, TileCase{300, 300}, TileCase{99, 50},
                                           TileCase{320, 400}, TileCase{637, 200}, TileCase{639, 400}, TileCase{1, 1},
                                           TileCase{1000, 3}, TileCase{2, 401}),
                         [](const auto& testCase) {
                             return std::to_string(testCase.param.width) + "x" + std::to_string(testCase.param.height);
                         });

TEST(TileChopBitmap, SpellsOutTheTilingOfSmallAndOddSizes)
{
    test::TempDir dir;
    struct Probe {
        std::int32_t w, h;
        int outColumn, outFromTop;
        int srcColumn, srcFromTop;
    };
    // Each probe: an output pixel and the source byte it must show.
    const Probe probes[] = {
        {160, 100, 200, 250, 40, 25},    // four copies, each row twice
        {640, 480, 319, 399, 638, 399},  // the bottom 80 rows are dropped
        {321, 200, 161, 150, 0, 150},    // 161 columns repeat; rows repeat without doubling
        {300, 300, 10, 350, 20, 50},     // 300 rows, then the top 100 again
        {99, 50, 99, 0, 0, 0},           // the 100th column starts the next copy, not the filler byte
    };
    for (const Probe& p : probes) {
        const std::string source = dir.file("p.bmp");
        test::WriteBmp(source, SourceLayout(p.w, p.h));
        TBitmapStuff slot;
        ASSERT_FALSE(ReadBitmap(source, slot));
        TileChopBitmap(slot, dir.file("out.bmp"));
        const StoredPicture in = test::LoadStoredPicture(source);
        const StoredPicture out = test::LoadStoredPicture(dir.file("out.bmp"));
        EXPECT_EQ(out.at(p.outColumn, p.outFromTop), in.at(p.srcColumn, p.srcFromTop)) << p.w << "x" << p.h;
    }
}

// Headers may claim any width: a row is still read with one bounded read.
TEST(TileChopBitmap, HandlesTheLargestWidthAHeaderCanClaim)
{
    test::TempDir dir;
    const std::string source = dir.file("wide.bmp");
    auto bytes = test::BuildBmp(SourceLayout(640, 1));
    for (int i = 0; i < 4; ++i)
        bytes[static_cast<std::size_t>(18 + i)] = static_cast<std::uint8_t>(INT32_MAX >> (8 * i));
    test::WriteBytes(source, bytes);
    TBitmapStuff slot;
    ASSERT_FALSE(ReadBitmap(source, slot));
    ASSERT_EQ(slot.InfoHeader.biWidth, INT32_MAX);
    TileChopBitmap(slot, dir.file("out.bmp"));
    const auto pixels = test::ReadBytes(dir.file("out.bmp"));
    ASSERT_EQ(pixels.size(), 129078u);
    for (int x = 0; x < 320; ++x)
        EXPECT_EQ(pixels[static_cast<std::size_t>(1078 + 399 * 320 + x)],
                  bytes[static_cast<std::size_t>(1078 + 2 * x)]);

    // With a second row the read lands 2 GiB on, past the file's end.
    bytes[22] = 2;
    test::WriteBytes(source, bytes);
    ASSERT_FALSE(ReadBitmap(source, slot));
    try {
        TileChopBitmap(slot, dir.file("out2.bmp"));
        FAIL() << "a read beyond the file's end went unnoticed";
    } catch (const IoError& e) {
        EXPECT_STREQ(e.what(), "Read beyond end of file");
    }
}

TEST(SizeAdjustmentText, SaysWhatTilingWouldDo)
{
    const std::string halve = "Glimmerly will halve the image width";
    const std::string end = " as necessary to make a 320x400 image.";
    const struct {
        int w, h;
        std::string text;
    } cases[] = {
        {320, 400, "Size is perfect and will not be changed by Glimmerly."},
        {320, 200, "Glimmerly will double the image height and tile as necessary to make a 320x400 image."},
        {160, 100, "Glimmerly will double the image height and tile as necessary to make a 320x400 image."},
        {321, 200, halve + ", tile horizontally, and tile vertically" + end},
        {640, 400, halve + ", do nothing horizontally, and do nothing vertically" + end},
        {800, 600, halve + ", chop horizontally, and chop vertically" + end},
        {300, 300, halve + ", tile horizontally, and tile vertically" + end},
        {320, 401, halve + ", tile horizontally, and chop vertically" + end},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SizeAdjustmentText(c.w, c.h), c.text) << c.w << "x" << c.h;
}

}  // namespace
}  // namespace glimmerly
