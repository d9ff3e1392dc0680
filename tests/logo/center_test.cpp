// SPDX-License-Identifier: GPL-3.0-or-later
// CenterBitmap against a whole-picture reference, and the placements the
// program has always produced; a run that would pass column 319 is cut.
#include <gtest/gtest.h>

#include "fixtures/bmp_builder.h"
#include "logo/center.h"
#include "fixtures/whole_picture.h"

namespace glimmerly {
namespace {

using test::Canvas;
using test::StoredPicture;

// One copy of the picture's own pixels (never its filler bytes) pasted
// onto a border of index 4, each row twice when doubling, every other byte when
// halving; whatever lands outside the 320x400 canvas is not drawn.
Canvas CenteredReference(const StoredPicture& src)
{
    const std::int64_t w = src.width, h = src.height;
    const bool doubling = w <= 320 && h <= 200;
    const std::int64_t n = std::min<std::int64_t>(w, 640);
    const std::int64_t step = doubling ? 2 : 1;   // output rows per source row
    const std::int64_t every = doubling ? 1 : 2;  // source bytes per output column
    const std::int64_t pictureRows = h * step;
    // Doubled, the picture's top file row is 199 + h (even h) or 198 + h (odd
    // h); halved, the picture ends at file row 199 - h / 2 + h.
    const std::int64_t lastFileRow = doubling ? (h % 2 == 0 ? 199 + h : 198 + h) : 199 - h / 2 + h;
    const std::int64_t firstFromTop = 399 - lastFileRow;
    const std::int64_t left = doubling ? 160 - w / 2 : 160 - w / 4;
    Canvas out = test::BlankCanvas(4);
    for (std::int64_t row = 0; row < pictureRows; ++row)
        for (std::int64_t k = 0; k * every < n; ++k) {
            const std::int64_t x = left + k;
            const std::int64_t y = firstFromTop + row;
            if (x >= 0 && x < 320 && y >= 0 && y < 400)
                out[static_cast<std::size_t>(y * 320 + x)] = src.at(k * every, row / step);
        }
    return out;
}

// Pixels never use index 4, so the picture's extent can be read back from
// the output.
test::BitmapLayout SourceLayout(std::int32_t w, std::int32_t h)
{
    test::BitmapLayout spec;
    spec.width = w;
    spec.height = h;
    spec.reserved1 = 77;
    spec.pixel = [](int x, int y) { return static_cast<std::uint8_t>(5 + (x * 3 + y * 11) % 240); };
    return spec;
}

struct Extent {
    int firstColumn, lastColumn, firstRow, lastRow;  // rows in file order, 0 = bottom
    bool operator==(const Extent&) const = default;
};

Extent PictureExtent(const StoredPicture& out)
{
    Extent e{320, -1, 400, -1};
    for (int fileRow = 0; fileRow < 400; ++fileRow)
        for (int x = 0; x < 320; ++x)
            if (out.at(x, 399 - fileRow) != 4) {
                e.firstColumn = std::min(e.firstColumn, x);
                e.lastColumn = std::max(e.lastColumn, x);
                e.firstRow = std::min(e.firstRow, fileRow);
                e.lastRow = std::max(e.lastRow, fileRow);
            }
    return e;
}

struct CenterCase {
    std::int32_t width, height;
    Extent extent;
};

void PrintTo(const CenterCase& c, std::ostream* os) { *os << c.width << "x" << c.height; }

class CenterSizes : public ::testing::TestWithParam<CenterCase> {};

TEST_P(CenterSizes, WritesTheReferencePictureAtItsPlace)
{
    const CenterCase c = GetParam();
    test::TempDir dir;
    const std::string source = dir.file("source.bmp");
    test::WriteBmp(source, SourceLayout(c.width, c.height));
    TBitmapStuff slot;
    ASSERT_FALSE(ReadBitmap(source, slot));
    ASSERT_TRUE(CanCenter(slot));
    const ColorTable palette = slot.Palette;

    const std::string target = dir.file("centred.bmp");
    CenterBitmap(slot, target);

    test::FinishedHeader header;
    header.reserved1 = 77;
    const auto expected = test::FinishedFile(header, palette, CenteredReference(test::LoadStoredPicture(source)));
    EXPECT_EQ(test::FirstDifference(test::ReadBytes(target), expected), "");
    EXPECT_EQ(PictureExtent(test::LoadStoredPicture(target)), c.extent);

    EXPECT_EQ(slot.FileName, target);
    EXPECT_EQ(slot.Status, stFullSize);
    EXPECT_EQ(slot.Palette, palette);
    EXPECT_EQ(slot.InfoHeader.biWidth, 320);
    EXPECT_EQ(slot.InfoHeader.biSizeImage, 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, CenterSizes,
    ::testing::Values(CenterCase{160, 100, {80, 239, 100, 299}}, CenterCase{320, 200, {0, 319, 0, 399}},
                      CenterCase{600, 300, {10, 309, 50, 349}}, CenterCase{200, 300, {110, 209, 50, 349}},
                      CenterCase{101, 101, {110, 210, 98, 299}}, CenterCase{317, 100, {2, 318, 100, 299}},
                      CenterCase{319, 200, {1, 319, 0, 399}}, CenterCase{637, 300, {1, 319, 50, 349}},
                      // A run that reaches past column 319: the pixel beyond it is dropped.
                      CenterCase{639, 399, {1, 319, 1, 399}}, CenterCase{1, 1, {160, 160, 198, 199}}),
    [](const auto& testCase) {
        return std::to_string(testCase.param.width) + "x" + std::to_string(testCase.param.height);
    });

TEST(CenterBitmap, IsOfferedOnlyForBitmapsSmallerThan640x400)
{
    struct Offer {
        std::int32_t w, h;
        bool offered;
    };
    const Offer offers[] = {{639, 399, true}, {640, 300, false}, {300, 400, false}, {320, 400, false}, {1, 1, true}};
    test::TempDir dir;
    for (const Offer& o : offers) {
        test::WriteBmp(dir.file("o.bmp"), SourceLayout(o.w, o.h));
        TBitmapStuff slot;
        ASSERT_FALSE(ReadBitmap(dir.file("o.bmp"), slot));
        EXPECT_EQ(CanCenter(slot), o.offered) << o.w << "x" << o.h;
    }
}

}  // namespace
}  // namespace glimmerly
