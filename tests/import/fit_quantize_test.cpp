// SPDX-License-Identifier: GPL-3.0-or-later
// The importer's core on pictures in memory: where a fitted picture lies,
// that the colour count holds, that transparent pixels share the one entry
// the Foreground rule will find, and what the border takes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "import/fit_to_logo.h"
#include "import/import_picture.h"
#include "fixtures/pictures.h"

namespace glimmerly {
namespace {

struct FitCase {
    std::int32_t width, height;
    LogoFit expected;
};

TEST(FitToLogo, FillsThe640x400ViewKeepingTheAspectThenHalvesTheWidth)
{
    const FitCase cases[] = {
        {640, 400, {0, 0, 320, 400}},    // shown exactly as it is
        {1280, 800, {0, 0, 320, 400}},   // scaled down
        {800, 400, {0, 40, 320, 320}},   // wider than 1.6: bands above and below
        {400, 800, {110, 0, 100, 400}},  // taller: bands left and right
        {10, 10, {60, 0, 200, 400}},     // small pictures are scaled up
        {16384, 1, {0, 199, 320, 1}},    // never less than one row
    };
    for (const FitCase& c : cases) {
        const LogoFit f = FitToLogo(c.width, c.height);
        EXPECT_EQ(std::tie(f.left, f.top, f.width, f.height),
                  std::tie(c.expected.left, c.expected.top, c.expected.width, c.expected.height))
            << c.width << "x" << c.height;
    }
}

std::set<int> UsedIndices(const IndexedPicture& p) { return {p.indices.begin(), p.indices.end()}; }

TEST(QuantizePicture, KeepsToTheColourCountWithAndWithoutDithering)
{
    const RgbaPicture photo = test::PhotoLikePicture(200, 150);
    for (const int colors : {2, 56, 128, 256})
        for (const bool dither : {false, true}) {
            const IndexedPicture p = QuantizePicture(photo.view(), colors, dither);
            EXPECT_LE(p.paletteSize, colors);
            EXPECT_LE(static_cast<int>(UsedIndices(p).size()), colors) << colors << " dither " << dither;
            EXPECT_EQ(p.transparentIndex, -1);
            for (const int i : UsedIndices(p))
                EXPECT_LT(i, p.paletteSize);
        }
}

TEST(QuantizePicture, AFewColoursComeThroughExactly)
{
    RgbaPicture p = test::GradientPicture(37, 23);
    for (std::size_t i = 0; i < p.rgba.size(); i += 4)
        for (std::size_t k = 0; k < 3; ++k)
            p.rgba[i + k] = p.rgba[i + k] < 128 ? 0 : 255;
    const IndexedPicture q = QuantizePicture(p.view(), 256, true);
    for (std::int32_t y = 0; y < p.height; ++y)
        for (std::int32_t x = 0; x < p.width; ++x) {
            const RgbQuad c = q.palette[q.at(x, y)];
            const std::uint8_t* s = p.view().pixel(x, y);
            ASSERT_EQ(std::tie(c.rgbRed, c.rgbGreen, c.rgbBlue), std::tie(s[0], s[1], s[2])) << x << "," << y;
        }
}

TEST(QuantizePicture, TransparentPixelsShareOneEntryNoOpaquePixelHas)
{
    const RgbaPicture disc = test::DiscOnClearPicture(120, 90);
    for (const int colors : {2, 16, 256})
        for (const bool dither : {false, true}) {
            const IndexedPicture p = QuantizePicture(disc.view(), colors, dither);
            ASSERT_GE(p.transparentIndex, 0);
            EXPECT_LE(static_cast<int>(UsedIndices(p).size()), colors);
            const RgbQuad t = p.palette[static_cast<std::size_t>(p.transparentIndex)];
            EXPECT_EQ(t, (RgbQuad{0, 0, 0, 0}));
            for (std::int32_t y = 0; y < disc.height; ++y)
                for (std::int32_t x = 0; x < disc.width; ++x) {
                    const bool clear = disc.view().pixel(x, y)[3] < kOpaqueAlpha;
                    ASSERT_EQ(p.at(x, y) == p.transparentIndex, clear)
                        << x << "," << y << " colors " << colors << " dither " << dither;
                }
            // The lower-left corner is transparent, so the Foreground rule finds that entry.
            EXPECT_EQ(p.at(0, disc.height - 1), p.transparentIndex);
        }
}

// A large picture's palette comes from a sample of its pixels; a picture
// whose opaque pixels all fall between the sample's still gets entries for
// them, and no pixel an entry past the palette.
TEST(QuantizePicture, OpaquePixelsBetweenTheSampledOnesKeepEntriesOfTheirOwn)
{
    RgbaPicture p;
    p.width = 640;
    p.height = 512;
    p.rgba.assign(static_cast<std::size_t>(p.width) * static_cast<std::size_t>(p.height) * 4, 0);
    for (std::int32_t y = 0; y < p.height; ++y)
        for (std::int32_t x = 1; x < p.width; x += 4) {
            std::uint8_t* d = &p.rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(p.width) +
                                       static_cast<std::size_t>(x)) *
                                      4];
            d[0] = static_cast<std::uint8_t>(x / 3);
            d[1] = static_cast<std::uint8_t>(y / 2);
            d[2] = static_cast<std::uint8_t>(x + y);
            d[3] = 255;
        }
    for (const bool dither : {false, true}) {
        const IndexedPicture q = QuantizePicture(p.view(), 16, dither);
        ASSERT_GE(q.transparentIndex, 0);
        for (std::int32_t y = 0; y < p.height; ++y)
            for (std::int32_t x = 0; x < p.width; ++x) {
                ASSERT_LT(q.at(x, y), q.paletteSize) << x << "," << y << " dither " << dither;
                ASSERT_EQ(q.at(x, y) == q.transparentIndex, x % 4 != 1) << x << "," << y << " dither " << dither;
            }
    }
}

int SquaredDistance(const RgbQuad& q, const std::uint8_t* rgb)
{
    const int dr = q.rgbRed - rgb[0], dg = q.rgbGreen - rgb[1], db = q.rgbBlue - rgb[2];
    return dr * dr + dg * dg + db * db;
}

double Psnr(const RgbaPicture& source, const IndexedPicture& p)
{
    double sum = 0;
    for (std::int32_t y = 0; y < source.height; ++y)
        for (std::int32_t x = 0; x < source.width; ++x)
            sum += SquaredDistance(p.palette[p.at(x, y)], source.view().pixel(x, y));
    return 10 * std::log10(255.0 * 255.0 * 3 * source.width * source.height / sum);
}

// Small pictures are quantized whole, large ones from a sample: undithered,
// either way each pixel takes the entry nearest its colour, so the palette
// read back belongs to the pixels written (libimagequant measures in its
// own colour space, hence the slack).
TEST(QuantizePicture, UnditheredEachPixelTakesTheNearestEntry)
{
    struct Case {
        std::int32_t width, height;
        int colors;
    };
    for (const Case c : {Case{200, 150, 56}, Case{200, 150, 256}, Case{640, 480, 56}, Case{640, 480, 256}}) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " " + std::to_string(c.colors));
        const RgbaPicture photo = test::PhotoLikePicture(c.width, c.height);
        const IndexedPicture p = QuantizePicture(photo.view(), c.colors, false);
        ASSERT_LE(p.paletteSize, c.colors);
        std::int64_t far = 0;
        for (std::int32_t y = 0; y < p.height; ++y)
            for (std::int32_t x = 0; x < p.width; ++x) {
                const std::uint8_t* s = photo.view().pixel(x, y);
                ASSERT_LT(p.at(x, y), p.paletteSize);
                int nearest = SquaredDistance(p.palette[0], s);
                for (int i = 1; i < p.paletteSize; ++i)
                    nearest = std::min(nearest, SquaredDistance(p.palette[static_cast<std::size_t>(i)], s));
                far += SquaredDistance(p.palette[p.at(x, y)], s) > nearest * 2 + 32 ? 1 : 0;
            }
        EXPECT_LT(far, std::int64_t{p.width} * p.height / 100);
    }
}

// What the quantizer's settings buy on a photograph large enough to be
// sampled, dithered or not: floors a little under what they give today, so
// that a sample that misses most of the picture, or a palette search cut
// short, shows.
TEST(QuantizePicture, LargePhotoKeepsItsQuality)
{
    struct Case {
        int colors;
        bool dither;
        double floorDb;
    };
    const RgbaPicture photo = test::PhotoLikePicture(640, 480);
    for (const Case c : {Case{56, false, 35.0}, Case{56, true, 34.4}, Case{256, false, 40.0}, Case{256, true, 39.8}}) {
        const double db = Psnr(photo, QuantizePicture(photo.view(), c.colors, c.dither));
        EXPECT_GE(db, c.floorDb) << c.colors << (c.dither ? " dithered" : "");
    }
}

// The border is an entry of its own: no pixel of the picture has it, even
// where the picture is black itself and dithering spreads its error, so a
// page whose lower-left entry turns transparent loses the border only.
TEST(ImportedPicture, FittedPictureHasABorderEntryNoPicturePixelUses)
{
    RgbaPicture wide = test::PhotoLikePicture(800, 400);
    for (std::int32_t y = 150; y < 250; ++y)
        for (std::int32_t x = 0; x < 800; ++x)
            if ((x / 40 + y / 20) % 2 == 0)
                for (int c = 0; c < 3; ++c)
                    wide.rgba[(static_cast<std::size_t>(y) * 800 + static_cast<std::size_t>(x)) * 4 +
                              static_cast<std::size_t>(c)] = 0;
    for (const int colors : {2, 3, 56, 256}) {
        for (const bool dither : {false, true}) {
            SCOPED_TRACE(std::to_string(colors) + (dither ? " dithered" : ""));
            const IndexedPicture p = ImportedPicture(wide.view(), {colors, dither, true});
            ASSERT_EQ(p.width, 320);
            ASSERT_EQ(p.height, 400);
            const std::uint8_t border = p.at(0, 399);
            EXPECT_EQ(p.borderIndex, border);
            const RgbQuad b = p.palette[border];
            EXPECT_EQ(b.rgbRed + b.rgbGreen + b.rgbBlue, 0);  // black, as the start-up screen
            // Rows 0..39 and 360..399 are border; the 320 rows between are picture.
            for (const std::int32_t y : {0, 39, 360, 399})
                for (std::int32_t x = 0; x < 320; ++x)
                    ASSERT_EQ(p.at(x, y), border) << x << "," << y;
            std::set<int> inside;
            for (std::int32_t y = 40; y < 360; ++y)
                for (std::int32_t x = 0; x < 320; ++x)
                    inside.insert(p.at(x, y));
            EXPECT_EQ(inside.count(border), 0u);
            EXPECT_LE(static_cast<int>(inside.size()), colors - 1);
            EXPECT_GE(static_cast<int>(inside.size()), colors == 2 ? 1 : 2);
            EXPECT_LE(p.paletteSize, colors);
        }
    }
}

TEST(ImportedPicture, FittedPictureWithTransparencyHasATransparentBorder)
{
    const RgbaPicture disc = test::DiscOnClearPicture(300, 300);
    const IndexedPicture p = ImportedPicture(disc.view(), {256, true, true});
    ASSERT_GE(p.transparentIndex, 0);
    EXPECT_EQ(p.at(0, 399), p.transparentIndex);  // lower left: what FirstPixelIndex reads
    EXPECT_EQ(p.at(319, 0), p.transparentIndex);
    EXPECT_NE(p.at(160, 200), p.transparentIndex);  // the disc's middle
}

TEST(ImportedPicture, RowsWithFillerBetweenThemReadAsPacked)
{
    const RgbaPicture packed = test::PhotoLikePicture(33, 20);
    std::vector<std::uint8_t> padded;
    const std::int64_t stride = 33 * 4 + 12;
    for (std::int32_t y = 0; y < 20; ++y) {
        const auto row = packed.rgba.begin() + y * 33 * 4;
        padded.insert(padded.end(), row, row + 33 * 4);
        padded.insert(padded.end(), 12, 0x55);
    }
    const RgbaView view{33, 20, padded, stride};
    EXPECT_EQ(ImportedPicture(view, {}).indices, ImportedPicture(packed.view(), {}).indices);
}

TEST(ImportedPicture, RefusesWhatItCannotTake)
{
    const RgbaPicture p = test::GradientPicture(8, 8);
    EXPECT_THROW(ImportedPicture(p.view(), {1, true, false}), ImportRefused);
    EXPECT_THROW(ImportedPicture(p.view(), {257, true, false}), ImportRefused);
    EXPECT_THROW(ImportedPicture(RgbaView{0, 8, p.rgba, 0}, {}), ImportRefused);
    EXPECT_THROW(ImportedPicture(RgbaView{kMaxPictureSide + 1, 1, p.rgba, 0}, {}), ImportRefused);
    // A view that promises more rows than its bytes hold.
    EXPECT_THROW(ImportedPicture(RgbaView{8, 9, p.rgba, 0}, {}), ImportRefused);
}

}  // namespace
}  // namespace glimmerly
