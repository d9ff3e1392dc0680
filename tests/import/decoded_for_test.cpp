// SPDX-License-Identifier: GPL-3.0-or-later
// A picture decoded once serves the import it was decoded for, and an
// unfitted one too only when nothing was reduced: then its pixels are the
// very ones a second decode would give. A picture too large unfitted is
// refused with its size, in words that name no program's way to fit it.
#include <gtest/gtest.h>

#include "fixtures/bmp_builder.h"
#include "fixtures/pictures.h"
#include "import/picture_decoder.h"

namespace glimmerly {
namespace {

TEST(DecodedFor, ServesTheOtherImportOnlyWithThePixelsItWouldDecode)
{
    test::TempDir dir;
    const struct {
        const char* what;
        std::int32_t width, height;
        bool decodedForFit;
        bool servesFit, servesUnfitted;
    } cases[] = {
        {"small, decoded for the fit", 96, 64, true, true, true},
        {"small, decoded unfitted", 96, 64, false, false, true},
        {"large, decoded for the fit (reduced)", 1800, 1700, true, true, false},
        {"large, decoded unfitted", 1800, 1700, false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = dir.file("p.png");
        test::WritePng(path, test::GradientPicture(c.width, c.height));
        const DecodedPicture decoded = DecodePicture(path, c.decodedForFit);
        EXPECT_EQ(decoded.forFit, c.decodedForFit);
        EXPECT_EQ(DecodedFor(decoded, true), c.servesFit);
        EXPECT_EQ(DecodedFor(decoded, false), c.servesUnfitted);
        for (const bool fit : {false, true}) {
            if (!DecodedFor(decoded, fit))
                continue;
            const DecodedPicture again = DecodePicture(path, fit);
            EXPECT_EQ(decoded.pixels.width, again.pixels.width) << fit;
            EXPECT_EQ(decoded.pixels.height, again.pixels.height) << fit;
            EXPECT_TRUE(decoded.pixels.rgba == again.pixels.rgba) << fit;
        }
    }
}

TEST(DecodePicture, TooLargeUnfittedIsRefusedWithItsSizeAndNoOption)
{
    test::TempDir dir;
    const std::string path = dir.file("huge.png");
    test::WritePngHeaderOnly(path, 8000, 6600);
    try {
        DecodePicture(path, false);
        FAIL() << "decoded unfitted";
    } catch (const UnfittedPictureRefused& e) {
        EXPECT_EQ(e.path(), path);
        EXPECT_EQ(e.size().width, 8000);
        EXPECT_EQ(e.size().height, 6600);
        EXPECT_EQ(std::string(e.what()), path + " is 8000x6600 pixels, more than the 50 million pixels a picture may "
                                                "have unfitted; fitting it to the logo brings it in.");
    }
    // For the fit it is read, and found to hold no pixels.
    EXPECT_THROW(DecodePicture(path, true), ImportRefused);
}

}  // namespace
}  // namespace glimmerly
