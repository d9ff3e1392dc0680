// SPDX-License-Identifier: GPL-3.0-or-later
// The still part of the classic look and the files the whole way leaves:
// the band rows are one entry no picture pixel has, the picture and its
// border keep above them, and no intermediate file outlives the operation.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>

#include "classic/classic_logo.h"
#include "fixtures/bmp_builder.h"
#include "fixtures/pictures.h"
#include "import/fit_to_logo.h"
#include "platform/io_error.h"

namespace glimmerly {
namespace {

// Tests the classic look at two levels. The still tests turn generated pictures into indexed ones
// in memory and inspect palette entries pixel by pixel; the file tests run the whole conversion in
// a temporary folder and compare what the folder holds afterwards, on success and on failure. The
// wrapper here presents a generated picture as a decoded one whose full size is its own size.
DecodedPicture Decoded(RgbaPicture picture)
{
    DecodedPicture decoded;
    decoded.full = {picture.width, picture.height};
    decoded.pixels = std::move(picture);
    return decoded;
}

// One set of inputs: the band's rows and colour count, the screen shape, and the size of the
// source picture.
struct StillCase {
    int bandRows;
    int colors;
    ScreenShape shape;
    std::int32_t width;
    std::int32_t height;
};

class ClassicStill : public ::testing::TestWithParam<StillCase> {};

// Sorts every pixel into band, picture or border. Band rows must all hold one entry, no pixel
// above them may hold it, and what lies outside the fitted picture must be the border's entry.
TEST_P(ClassicStill, BandRowsAreOneEntryThePictureAboveThemNeverHas)
{
    const StillCase c = GetParam();
    ClassicOptions options;
    options.bandRows = c.bandRows;
    options.band.colors = c.colors;
    options.shape = c.shape;
    const IndexedPicture still = ClassicStillPicture(Decoded(test::PhotoLikePicture(c.width, c.height)), options);
    ASSERT_EQ(still.width, kFullWidth);
    ASSERT_EQ(still.height, kFullHeight);
    // The merge counts the band's entry: picture and band together fill no
    // more than the 256 entries.
    EXPECT_LE(still.paletteSize, ClassicPictureColors(c.colors) + 1);
    // With 36 band colours, for example, the still may use at most 220 entries.
    EXPECT_LE(still.colorsUsed() + c.colors, 256);

    const int bandTop = kFullHeight - c.bandRows;
    // The band takes the bottom rows, so this pixel lies in it for any band of at least one row.
    const std::uint8_t band = still.at(0, kFullHeight - 1);  // the lower-left pixel
    // The picture is fitted into the rows above the band only, and the zones below are judged by
    // this rectangle.
    const LogoFit fit = FitToLogo(c.width, c.height, c.shape, bandTop);
    ASSERT_LE(fit.top + fit.height, bandTop);
    for (std::int32_t y = 0; y < kFullHeight; ++y)
        for (std::int32_t x = 0; x < kFullWidth; ++x) {
            const std::uint8_t i = still.at(x, y);
            if (y >= bandTop) {
                // ASSERT ends the case at the first wrong pixel; EXPECT could print a failure for
                // each pixel of the picture.
                ASSERT_EQ(i, band) << x << "," << y;
                continue;
            }
            ASSERT_NE(i, band) << x << "," << y;
            const bool inPicture = x >= fit.left && x < fit.left + fit.width && y >= fit.top &&
                                   y < fit.top + fit.height;
            // Inside the fitted rectangle any entry but the band's will do, the border's included.
            if (!inPicture) {
                ASSERT_EQ(i, still.borderIndex) << x << "," << y;
            }
        }
}

// The sources are ordinary, tall, very flat and tiny, with one case for the 4:3 monitor. Bands of
// 1 and 200 rows are the outermost accepted heights, as the refusal test below turns away 0 and
// 201.
INSTANTIATE_TEST_SUITE_P(Cases, ClassicStill,
                         ::testing::Values(StillCase{20, 36, ScreenShape::Wide640x400, 800, 600},
                                           StillCase{1, 4, ScreenShape::Wide640x400, 300, 900},
                                           StillCase{200, 64, ScreenShape::Wide640x400, 1000, 200},
                                           StillCase{20, 36, ScreenShape::Monitor4x3, 800, 600},
                                           StillCase{37, 12, ScreenShape::Wide640x400, 16, 16}));

// Transparent pixels must share the border's entry. If they took the band's, parts of the picture
// would belong to the band's colours.
TEST(ClassicStill, TransparentPixelsTakeTheBorderNotTheBand)
{
    ClassicOptions options;
    const IndexedPicture still = ClassicStillPicture(Decoded(test::DiscOnClearPicture(400, 400)), options);
    const std::uint8_t band = still.at(0, kFullHeight - 1);
    // A negative index would mean no transparent entry. This one is an ASSERT because the checks
    // after it have no meaning without such an entry.
    ASSERT_GE(still.transparentIndex, 0);
    EXPECT_EQ(still.borderIndex, still.transparentIndex);
    EXPECT_NE(still.transparentIndex, band);
    EXPECT_EQ(still.palette[static_cast<std::size_t>(still.borderIndex)], RgbQuad{});
    // The disc's clear corners above the band are the border's entry.
    const LogoFit fit = FitToLogo(400, 400, ScreenShape::Wide640x400, kFullHeight - options.bandRows);
    // A disc does not reach the corners of its square, so the top left pixel of the fitted picture
    // comes from a clear one.
    EXPECT_EQ(still.at(fit.left, fit.top), still.borderIndex);
}

// Each entry puts one option out of bounds: rows 0 and 201, colours 3, 6 and 68, width 0 and 9.
// Six colours lie between the accepted 4 and 12, so the count is held to more than a lower and an
// upper limit.
TEST(ClassicStill, OptionsOutsideTheirRangesAreRefused)
{
    struct Bad {
        int bandRows, colors, width;
    };
    for (const Bad b : {Bad{0, 36, 2}, Bad{201, 36, 2}, Bad{20, 3, 2}, Bad{20, 6, 2}, Bad{20, 68, 2}, Bad{20, 36, 0},
                        Bad{20, 36, 9}}) {
        ClassicOptions options;
        options.bandRows = b.bandRows;
        options.band.colors = b.colors;
        options.band.width = b.width;
        EXPECT_TRUE(ClassicOptionsRefusal(options).has_value()) << b.bandRows << " " << b.colors << " " << b.width;
        // The refusal has to come from the conversion itself too, so a caller that skips the check
        // above still gets an exception.
        EXPECT_THROW(ClassicStillPicture(Decoded(test::PhotoLikePicture(32, 32)), options), std::invalid_argument);
    }
    EXPECT_FALSE(ClassicOptionsRefusal(ClassicOptions{}).has_value());
}

// The user's two files must come through with their bytes unchanged, so the conversion may neither
// write its intermediates over them nor delete them when it tidies up.
TEST(ClassicFiles, WithoutKeepOnlyTheLogoIsLeftAndTheUsersFilesAreUntouched)
{
    test::TempDir dir;
    test::WritePng(dir.file("p.png"), test::PhotoLikePicture(120, 90));
    // Files of the user's under the names the intermediate bitmaps would take.
    const std::vector<std::uint8_t> mine = {'m', 'i', 'n', 'e'};
    test::WriteBytes(dir.file("L_picture_temp.BMP"), mine);
    test::WriteBytes(dir.file("L_band.BMP"), mine);
    const ClassicLogo made = MakeClassicLogo(dir.file("p.png"), ClassicOptions{}, dir.file("L.SYS"), false);
    EXPECT_EQ(made.logoStuff.Status, stAnimatedLogo);
    EXPECT_EQ(made.logoStuff.FileName, dir.file("L.SYS"));
    std::vector<std::string> names = test::FilesIn(dir.path());
    // Directory order is unspecified, hence the sort. It compares bytes: "L.SYS" precedes
    // "L_band.BMP" because a dot is lower than an underscore, and the lower-case "p.png" comes
    // last.
    std::sort(names.begin(), names.end());
    // The full list is compared, so a leftover under any name fails the test, not just one under
    // an expected name.
    EXPECT_EQ(names, (std::vector<std::string>{"L.SYS", "L_band.BMP", "L_picture_temp.BMP", "p.png"}));
    EXPECT_EQ(test::ReadBytes(dir.file("L_picture_temp.BMP")), mine);
    EXPECT_EQ(test::ReadBytes(dir.file("L_band.BMP")), mine);
}

// The failure comes as late as possible, when the intermediates have already been needed, so this
// covers the tidying on the error path.
TEST(ClassicFiles, AFailedMergeLeavesNoIntermediateFile)
{
    test::TempDir dir;
    test::WritePng(dir.file("p.png"), test::PhotoLikePicture(120, 90));
    // A folder where the logo should go: the last step, the logo's rename, fails.
    ASSERT_TRUE(std::filesystem::create_directory(dir.file("L.SYS")));
    EXPECT_THROW(MakeClassicLogo(dir.file("p.png"), ClassicOptions{}, dir.file("L.SYS"), false), IoError);
    std::vector<std::string> names = test::FilesIn(dir.path());
    std::sort(names.begin(), names.end());
    // "L.SYS" here is the folder made above, which the failed conversion must leave in place.
    EXPECT_EQ(names, (std::vector<std::string>{"L.SYS", "p.png"}));
}

// The name ends in .png but the content is plain text, so the import refuses it. Keeping
// intermediates is switched on, so one written before the refusal would not be excused by a later
// tidying and would show in the list.
TEST(ClassicFiles, AnImportRefusalWritesNothing)
{
    test::TempDir dir;
    test::WriteBytes(dir.file("p.png"), {'n', 'o', 't', ' ', 'a', ' ', 'p', 'n', 'g'});
    EXPECT_THROW(MakeClassicLogo(dir.file("p.png"), ClassicOptions{}, dir.file("L.SYS"), true), ImportRefused);
    EXPECT_EQ(test::FilesIn(dir.path()), std::vector<std::string>{"p.png"});
}

}  // namespace
}  // namespace glimmerly
