// SPDX-License-Identifier: GPL-3.0-or-later
// Widths that are not a multiple of 4: Tile/Chop and Center must show the
// picture's own pixels only, never the filler bytes that end a stored row.
// The references are computed from pixel coordinates, not from stored rows.
#include <gtest/gtest.h>

#include <algorithm>

#include "fixtures/bmp_builder.h"
#include "fixtures/whole_picture.h"
#include "logo/center.h"
#include "logo/tile_chop.h"

namespace glimmerly {
namespace {

using test::Canvas;

// Pixels use 5..204; the border is 4; the filler bytes get an index of
// their own, so one that leaks into the result is seen at once.
constexpr std::uint8_t kFiller = 250;

std::uint8_t PixelAt(std::int64_t x, std::int64_t storedRow)
{
    return static_cast<std::uint8_t>(5 + (x * 3 + storedRow * 11) % 200);
}

// A source of w x h whose filler bytes all hold kFiller.
void WriteSource(const std::string& path, std::int32_t w, std::int32_t h)
{
    test::BitmapLayout spec;
    spec.width = w;
    spec.height = h;
    spec.pixel = [](int x, int y) { return PixelAt(x, y); };
    auto bytes = test::BuildBmp(spec);
    const std::size_t offBits = 14 + 40 + 1024;
    const std::size_t stride = (static_cast<std::size_t>(w) + 3) / 4 * 4;
    for (std::size_t row = 0; row < static_cast<std::size_t>(h); ++row)
        for (std::size_t x = static_cast<std::size_t>(w); x < stride; ++x)
            bytes[offBits + row * stride + x] = kFiller;
    test::WriteBytes(path, bytes);
}

bool Doubles(std::int64_t w, std::int64_t h) { return w <= 320 && h <= 200; }

Canvas TiledReference(std::int64_t w, std::int64_t h)
{
    const std::int64_t used = std::min<std::int64_t>(w, 640);
    const std::int64_t halvedColumns = (used + 1) / 2;  // source columns 0, 2, 4 ... below `used`
    Canvas out = test::BlankCanvas();
    for (std::int64_t top = 0; top < 400; ++top)
        for (std::int64_t x = 0; x < 320; ++x) {
            const std::uint8_t v = Doubles(w, h) ? PixelAt(x % used, h - 1 - (top / 2) % h)
                                                 : PixelAt(2 * (x % halvedColumns), h - 1 - top % h);
            out[static_cast<std::size_t>(top * 320 + x)] = v;
        }
    return out;
}

Canvas CenteredReference(std::int64_t w, std::int64_t h)
{
    const bool doubling = Doubles(w, h);
    // The picture's place as the program has always put it (rows in file
    // order, 0 at the bottom): doubled, its top row is 199 + h for even h
    // and 198 + h for odd h; halved, 199 - h / 2 + h.
    const std::int64_t lastFileRow = doubling ? (h % 2 == 0 ? 199 + h : 198 + h) : 199 - h / 2 + h;
    const std::int64_t left = doubling ? 160 - w / 2 : 160 - w / 4;
    const std::int64_t columns = doubling ? w : (w + 1) / 2;
    const std::int64_t rowsPerSourceRow = doubling ? 2 : 1;
    Canvas out = test::BlankCanvas(4);
    for (std::int64_t row = 0; row < h * rowsPerSourceRow; ++row)
        for (std::int64_t k = 0; k < columns; ++k) {
            const std::int64_t x = left + k;
            const std::int64_t y = 399 - lastFileRow + row;
            const std::int64_t sourceColumn = doubling ? k : 2 * k;
            if (x >= 0 && x < 320 && y >= 0 && y < 400)
                out[static_cast<std::size_t>(y * 320 + x)] = PixelAt(sourceColumn, h - 1 - row / rowsPerSourceRow);
        }
    return out;
}

struct FillerCase {
    std::int32_t width, height;
};

class FillerBytes : public ::testing::TestWithParam<FillerCase> {};

std::string Pixels(const std::vector<std::uint8_t>& file) { return std::string(file.begin() + 1078, file.end()); }

TEST_P(FillerBytes, TileChopRepeatsThePictureAtItsPixelWidth)
{
    const FillerCase c = GetParam();
    test::TempDir dir;
    WriteSource(dir.file("s.bmp"), c.width, c.height);
    TBitmapStuff slot;
    ASSERT_FALSE(ReadBitmap(dir.file("s.bmp"), slot));
    const ColorTable palette = slot.Palette;
    TileChopBitmap(slot, dir.file("t.bmp"));

    const auto actual = test::ReadBytes(dir.file("t.bmp"));
    ASSERT_EQ(actual.size(), 129078u);
    EXPECT_EQ(Pixels(actual).find(static_cast<char>(kFiller)), std::string::npos) << "a filler byte became a pixel";
    EXPECT_EQ(test::FirstDifference(actual, test::FinishedFile({}, palette, TiledReference(c.width, c.height))), "");
}

TEST_P(FillerBytes, CenterCopiesOnlyThePicturesOwnPixels)
{
    const FillerCase c = GetParam();
    test::TempDir dir;
    WriteSource(dir.file("s.bmp"), c.width, c.height);
    TBitmapStuff slot;
    ASSERT_FALSE(ReadBitmap(dir.file("s.bmp"), slot));
    ASSERT_TRUE(CanCenter(slot));
    const ColorTable palette = slot.Palette;
    CenterBitmap(slot, dir.file("c.bmp"));

    const auto actual = test::ReadBytes(dir.file("c.bmp"));
    ASSERT_EQ(actual.size(), 129078u);
    EXPECT_EQ(Pixels(actual).find(static_cast<char>(kFiller)), std::string::npos) << "a filler byte became a pixel";
    EXPECT_EQ(test::FirstDifference(actual, test::FinishedFile({}, palette, CenteredReference(c.width, c.height))), "");
}

std::vector<FillerCase> FillerCases()
{
    std::vector<FillerCase> cases;
    for (const std::int32_t h : {51, 100, 201, 250})  // doubling heights, then halving heights
        for (const std::int32_t w : {97, 98, 99, 100, 101, 102, 103, 317, 318, 319, 320, 321})
            cases.push_back({w, h});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Widths, FillerBytes, ::testing::ValuesIn(FillerCases()), [](const auto& testCase) {
    return std::to_string(testCase.param.width) + "x" + std::to_string(testCase.param.height);
});

}  // namespace
}  // namespace glimmerly
