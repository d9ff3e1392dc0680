// SPDX-License-Identifier: GPL-3.0-or-later
// The exported GIF and PNG as outside readers see them: Pillow's composed
// frames and ImageMagick's frame list must be the core's picture at every
// tick, 100 ms a frame, looping for ever.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "fixtures/child_process.h"
#include "fixtures/run_command.h"
#include "platform/io_error.h"
#include "preview/gif_export.h"
#include "preview/png_frame.h"
#include "fixtures/logo_views.h"

namespace glimmerly {
namespace {

struct GifCase {
    const char* name;
    std::function<test::BitmapLayout()> spec;
    int frames;
    std::vector<int> checked;  // frames compared pixel for pixel; empty: all
};

void PrintTo(const GifCase& c, std::ostream* os) { *os << c.name; }

// A busy still picture in entries 0..199 around a 50x20 band in the
// cycled entries 247..255.
test::BitmapLayout Band247()
{
    test::BitmapLayout spec = test::LogoLayout(247);
    spec.pixel = [](int x, int y) -> std::uint8_t {
        if (x >= 50 && x < 100 && y >= 100 && y < 120)
            return static_cast<std::uint8_t>(247 + (x + y) % 9);
        return static_cast<std::uint8_t>((x * 3 + y * 5 + (x * y) % 7) % 200);
    };
    return spec;
}

// A still picture in entries 0..199 above a band whose cycle runs through
// entries 200..255, of which only 200..223 have colours and the rest are
// black, as in many logos: each tick a stretch of black moves on, its
// pixels partly turning black and partly staying black beside them.
test::BitmapLayout BandThroughBlackEntries()
{
    test::BitmapLayout spec = test::LogoLayout(200);
    spec.color = [](int i) {
        if (i >= 224)
            return RgbQuad{0, 0, 0, 0};
        if (i >= 200)
            return RgbQuad{0, static_cast<std::uint8_t>(40 + 8 * (i - 200)), 255, 0};
        return RgbQuad{static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i / 2),
                       static_cast<std::uint8_t>(100 + i / 2), 0};
    };
    spec.pixel = [](int x, int y) -> std::uint8_t {
        if (y < 30)  // the bottom rows
            return static_cast<std::uint8_t>(200 + (x * 56 / 320 + y / 10) % 56);
        return static_cast<std::uint8_t>((x / 7 + y) % 200);
    };
    return spec;
}

// A band whose entries come in pairs of one colour: each tick half its
// pixels keep their colour, and that colour is one the other half turn to.
test::BitmapLayout BandOfPairedEntries()
{
    test::BitmapLayout spec = test::LogoLayout(200);
    const auto base = spec.color;
    spec.color = [base](int i) {
        if (i < 200)
            return base(i);
        const int pair = (i - 200) / 2;
        return RgbQuad{static_cast<std::uint8_t>(255 - 9 * pair), static_cast<std::uint8_t>(9 * pair), 40, 0};
    };
    spec.pixel = [](int x, int y) -> std::uint8_t {
        if (y < 40)
            return static_cast<std::uint8_t>(200 + (x / 3 + y) % 56);
        return static_cast<std::uint8_t>((x * 3 + y * 5) % 200);
    };
    return spec;
}

// Diagonal stripes through 36 cycled entries, every row its neighbour
// moved on by one: a picture of one pattern repeated, which fills the LZW
// coder's table again and again. Below them, from row 200 of the picture,
// noise, whose codes share nothing with the stripes'.
test::BitmapLayout StripesOverNoise(bool noise)
{
    test::BitmapLayout spec = test::LogoLayout(10);
    spec.pixel = [noise](int x, int y) -> std::uint8_t {
        if (noise && y < 200) {
            std::uint32_t h = static_cast<std::uint32_t>(x) * 73856093u ^ static_cast<std::uint32_t>(y) * 19349663u;
            h = (h ^ (h >> 13)) * 0x5bd1e995u;
            return static_cast<std::uint8_t>(10 + (h ^ (h >> 15)) % 36);
        }
        return static_cast<std::uint8_t>(10 + (x + y) % 36);
    };
    return spec;
}

class GifExport : public ::testing::TestWithParam<GifCase> {};

TEST_P(GifExport, PillowSeesThePictureOfEveryTick)
{
    if (!test::HavePillow())
        GTEST_SKIP() << "Pillow is missing (/usr/bin/python3 -c 'import PIL')";
    const GifCase c = GetParam();
    test::TempDir dir;
    const LogoPicture picture = test::WriteAndLoad(dir.file("logo.SYS"), c.spec());
    ASSERT_EQ(picture.cycleLength(), c.frames);
    WriteAnimationGif(picture, dir.file("logo.gif"));

    std::vector<int> checked = c.checked;
    if (checked.empty())
        for (int i = 0; i < c.frames; ++i)
            checked.push_back(i);
    const test::PillowView view = test::ViewWithPillow(dir.file("logo.gif"), checked, dir.file("dump"));
    ASSERT_EQ(view.error, "");
    EXPECT_EQ(view.format, "GIF");
    EXPECT_EQ(view.width, 640);
    EXPECT_EQ(view.height, 400);
    EXPECT_EQ(view.frames, c.frames);
    EXPECT_EQ(view.loop, 0);  // for ever
    EXPECT_EQ(view.durations, std::vector<int>(static_cast<std::size_t>(c.frames), 100));
    ASSERT_EQ(view.rgb.size(), checked.size());
    for (std::size_t i = 0; i < checked.size(); ++i)
        ASSERT_EQ(
            test::FirstPixelDifference(view.rgb[i], test::ExpectedRgb(picture, static_cast<std::uint64_t>(checked[i]))),
            "")
            << "frame " << checked[i];
}

TEST_P(GifExport, ImageMagickListsEveryFrameAtTenHundredthsOfASecond)
{
    if (!test::HaveProgram("/usr/bin/identify"))
        GTEST_SKIP() << "ImageMagick's identify is missing";
    const GifCase c = GetParam();
    test::TempDir dir;
    WriteAnimationGif(test::WriteAndLoad(dir.file("logo.SYS"), c.spec()), dir.file("logo.gif"));
    const test::CommandResult id =
        test::RunCommand({"/usr/bin/identify", "-format", "%T %W %H\\n", dir.file("logo.gif")});
    ASSERT_EQ(id.exitCode, 0) << id.err;
    EXPECT_EQ(id.err, "");
    std::string expected;
    for (int i = 0; i < c.frames; ++i)
        expected += "10 640 400\n";
    EXPECT_EQ(id.out, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Logos, GifExport,
    ::testing::Values(GifCase{"ClrImportant200", [] { return test::LogoLayout(200); }, 56, {}},
                      GifCase{"ClrImportant247SmallBand", Band247, 9, {}},
                      GifCase{"ClrImportant255", [] { return test::LogoLayout(255); }, 1, {}},
                      // Pixels that keep their colour written in it, with
                      // and without a transparent entry left.
                      GifCase{"BandThroughBlackEntries", BandThroughBlackEntries, 56, {}},
                      GifCase{"BandOfPairedEntries", BandOfPairedEntries, 56, {}},
                      // Every entry changes every tick: whole frames without transparency.
                      GifCase{"ClrImportant256", [] { return test::LogoLayout(256); }, 256, {0, 1, 2, 137, 255}},
                      // Coded with the table kept full, and started afresh.
                      GifCase{"DiagonalStripes", [] { return StripesOverNoise(false); }, 246, {0, 1, 2, 145, 245}},
                      GifCase{
                          "DiagonalStripesOverNoise", [] { return StripesOverNoise(true); }, 246, {0, 1, 2, 145, 245}}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST(GifExport, ASmallBandKeepsTheFileNearTheSizeOfOneFrame)
{
    test::TempDir dir;
    const LogoPicture moving = test::WriteAndLoad(dir.file("moving.SYS"), Band247());
    test::BitmapLayout stillLayout = Band247();
    stillLayout.clrImportant = 255;
    const LogoPicture still = test::WriteAndLoad(dir.file("still.SYS"), stillLayout);
    const std::size_t oneFrame = EncodeAnimationGif(still).size();
    const std::size_t cycle = EncodeAnimationGif(moving).size();
    EXPECT_LT(cycle, oneFrame + 8 * 1000) << "one frame " << oneFrame << " bytes, nine " << cycle;
}

// The images of a GIF file as its blocks say: whether each brings a table
// of its own and the LZW code size its pixels are coded with.
struct GifImage {
    bool localTable = false;
    int codeSize = 0;
    bool transparent = false;  // its graphic control block names a transparent entry
};

std::vector<GifImage> ImagesOf(const std::vector<std::uint8_t>& gif)
{
    std::vector<GifImage> images;
    std::size_t at = 13;
    if (gif[10] & 0x80)
        at += 3u << ((gif[10] & 7) + 1);
    const auto skipBlocks = [&] {
        while (at < gif.size() && gif[at] != 0)
            at += gif[at] + 1u;
        ++at;
    };
    bool transparent = false;
    while (at < gif.size() && gif[at] != 0x3B) {
        if (gif[at] == 0x21) {
            if (gif[at + 1] == 0xF9)
                transparent = (gif[at + 3] & 1) != 0;
            at += 2;
            skipBlocks();
            continue;
        }
        EXPECT_EQ(gif[at], 0x2C) << "at " << at;
        const std::uint8_t flags = gif[at + 9];
        at += 10;
        GifImage image;
        image.localTable = (flags & 0x80) != 0;
        if (image.localTable)
            at += 3u << ((flags & 7) + 1);
        image.codeSize = gif[at++];
        image.transparent = transparent;
        transparent = false;
        skipBlocks();
        images.push_back(image);
    }
    return images;
}

TEST(GifExport, TheBandsFramesUseTheGlobalTablesLowEntriesWithFourBitCodes)
{
    test::TempDir dir;
    // The nine band colours are in every frame, so they lead the global
    // table: the later frames need entries 0 to 9 (their transparent one
    // included), no table of their own, and codes of 4 bits, not 8.
    const std::vector<GifImage> images = ImagesOf(EncodeAnimationGif(test::WriteAndLoad(dir.file("b.SYS"), Band247())));
    ASSERT_EQ(images.size(), 9u);
    EXPECT_EQ(images[0].codeSize, 8);
    for (std::size_t i = 1; i < images.size(); ++i) {
        EXPECT_FALSE(images[i].localTable) << i;
        EXPECT_EQ(images[i].codeSize, 4) << i;
    }
}

TEST(GifExport, PixelsThatKeepTheirColourAreWrittenInItWhenTheFramesTableHasIt)
{
    // In both logos every pixel that keeps its colour either continues a
    // run of that colour beside it or finds the colour among those the
    // frame brings; written so, no pixel is left transparent, and the frame
    // needs no transparent entry. Pillow's view of them is checked above.
    test::TempDir dir;
    for (const auto& spec : {BandThroughBlackEntries(), BandOfPairedEntries()}) {
        const std::vector<GifImage> images = ImagesOf(EncodeAnimationGif(test::WriteAndLoad(dir.file("b.SYS"), spec)));
        ASSERT_EQ(images.size(), 56u);
        for (std::size_t i = 0; i < images.size(); ++i)
            EXPECT_FALSE(images[i].transparent) << i;
    }
    // Where kept pixels have colours the frame does not bring, they stay
    // transparent.
    const std::vector<GifImage> busy =
        ImagesOf(EncodeAnimationGif(test::WriteAndLoad(dir.file("c.SYS"), test::LogoLayout(200))));
    ASSERT_EQ(busy.size(), 56u);
    EXPECT_TRUE(busy[1].transparent);
}

TEST(GifExport, ADiskFullHalfwayKeepsTheOldFileAndLeavesNoTemporaryFile)
{
    test::TempDir dir;
    const LogoPicture picture = test::WriteAndLoad(dir.file("logo.SYS"), test::LogoLayout(200));
    const std::vector<std::uint8_t> old = {'o', 'l', 'd'};
    test::WriteBytes(dir.file("logo.gif"), old);
    // The file layer writes 64 KiB at a time, so the limit strikes while
    // giflib is still coding the first frames.
    const std::string result = test::RunInChild(
        [&]() -> std::string {
            try {
                WriteAnimationGif(picture, dir.file("logo.gif"));
                return "no error";
            } catch (const IoError& e) {
                return std::string(e.what()) == "Disk full" ? "" : std::string("wrong text: ") + e.what();
            }
        },
        false, 4096);
    EXPECT_EQ(result, "");
    EXPECT_EQ(test::ReadBytes(dir.file("logo.gif")), old);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 2) << "a temporary file was left";
}

TEST(PngFrame, PillowSeesAPaletteImageOfThePictureAtTheTick)
{
    if (!test::HavePillow())
        GTEST_SKIP() << "Pillow is missing (/usr/bin/python3 -c 'import PIL')";
    test::TempDir dir;
    const LogoPicture picture = test::WriteAndLoad(dir.file("logo.SYS"), test::LogoLayout(200));
    for (const std::uint64_t tick : {0u, 3u, 55u, 56u + 3u}) {
        SCOPED_TRACE(tick);
        WriteFramePng(picture, tick, dir.file("frame.png"));
        const test::PillowView view = test::ViewWithPillow(dir.file("frame.png"), {0}, dir.file("dump"));
        ASSERT_EQ(view.error, "");
        EXPECT_EQ(view.format, "PNG");
        EXPECT_EQ(view.mode, "P");
        EXPECT_EQ(view.frames, 1);
        ASSERT_EQ(view.rgb.size(), 1u);
        EXPECT_EQ(test::FirstPixelDifference(view.rgb[0], test::ExpectedRgb(picture, tick)), "");
    }
}

}  // namespace
}  // namespace glimmerly
