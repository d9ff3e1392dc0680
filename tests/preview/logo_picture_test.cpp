// SPDX-License-Identifier: GPL-3.0-or-later
// Loading a logo as it is shown: turned top row first and doubled in width,
// refused with the logo check's messages, and an input/output error for a
// file shorter than its pixels. Also the 32-bit colours views paint with.
#include <gtest/gtest.h>

#include <functional>

#include "platform/io_error.h"
#include "fixtures/logo_views.h"
#include "preview/rgb32.h"

namespace glimmerly {
namespace {

// The stored picture is 320x400 with its bottom row first, so shown pixel (x, y) must hold stored
// pixel (x / 2, 399 - y): shown (5, 0) is compared with stored (2, 399).
TEST(LogoPicture, TheStoredRowsAreTurnedOverAndEveryPixelDoubled)
{
    test::TempDir dir;
    const test::BitmapLayout spec = test::LogoLayout(200);
    const LogoPicture picture = test::WriteAndLoad(dir.file("logo.SYS"), spec);
    EXPECT_EQ(picture.fileName, dir.file("logo.SYS"));
    EXPECT_EQ(picture.firstCycled, 200);
    // The cycle runs from the first cycled entry through 255, so its length is 256 - 200 = 56.
    EXPECT_EQ(picture.cycleLength(), 56);
    EXPECT_EQ(picture.palette[7], spec.color(7));
    // Asserted before the loops, because indexAt on a shorter picture could read past its pixels.
    ASSERT_EQ(picture.pixels.size(), 640u * 400u);
    for (int y = 0; y < kShownHeight; ++y)
        for (int x = 0; x < kShownWidth; ++x)
            ASSERT_EQ(picture.indexAt(x, y), spec.pixel(x / 2, 399 - y)) << "at " << x << "," << y;
}

// 320 * 5 = 1600 and 400 * 3 = 1200. Shown pixel (7, 4) must therefore be stored pixel (1, 398): 7
// / 5 = 1, and 399 - 4 / 3 = 398.
TEST(LogoPicture, OnAFourByThreeMonitorEachPixelIsFiveWideAndThreeTall)
{
    test::TempDir dir;
    const test::BitmapLayout spec = test::LogoLayout(200);
    const LogoPicture picture = test::WriteAndLoad(dir.file("logo.SYS"), spec, ScreenShape::Monitor4x3);
    EXPECT_EQ(picture.shape, ScreenShape::Monitor4x3);
    ASSERT_EQ(picture.width, 1600);
    ASSERT_EQ(picture.height, 1200);
    ASSERT_EQ(picture.pixels.size(), 1600u * 1200u);
    for (int y = 0; y < 1200; ++y)
        for (int x = 0; x < 1600; ++x)
            ASSERT_EQ(picture.indexAt(x, y), spec.pixel(x / 5, 399 - y / 3)) << "at " << x << "," << y;
    // Either shape made from the other is the one loaded in that shape.
    const LogoPicture wide = picture.inShape(ScreenShape::Wide640x400);
    // Loaded from the same layout in the default shape, to serve as the reference for both
    // directions of inShape.
    const LogoPicture loadedWide = test::WriteAndLoad(dir.file("logo.SYS"), spec);
    EXPECT_EQ(wide.width, 640);
    EXPECT_EQ(wide.height, 400);
    EXPECT_EQ(wide.pixels, loadedWide.pixels);
    EXPECT_EQ(loadedWide.inShape(ScreenShape::Monitor4x3).pixels, picture.pixels);
}

TEST(ScreenShape, TheNamesTheCommandLineAndTheSettingsUse)
{
    EXPECT_EQ(ScreenShapeNamed("640x400"), ScreenShape::Wide640x400);
    EXPECT_EQ(ScreenShapeNamed("4:3"), ScreenShape::Monitor4x3);
    // Near misses of the two accepted names: the match is exact, down to the case of the x and a
    // trailing space, and an empty name yields no shape either.
    for (const char* other : {"", "4x3", "640X400", "4:3 ", "16:10"})
        EXPECT_EQ(ScreenShapeNamed(other), std::nullopt) << other;
    for (const ScreenShape shape : {ScreenShape::Wide640x400, ScreenShape::Monitor4x3})
        EXPECT_EQ(ScreenShapeNamed(ScreenShapeName(shape)), shape);
}

// 256 is 0x100, whose low byte 0 makes the whole palette cycle. 503 is 0x1F7, whose low byte 247
// leaves 256 - 247 = 9 entries. A plain 0 has the same low byte as 256 but is refused as a still
// logo, as the StillLogo case shows.
TEST(LogoPicture, OnlyTheLowByteOfTheImportantColoursCounts)
{
    test::TempDir dir;
    EXPECT_EQ(test::WriteAndLoad(dir.file("a.SYS"), test::LogoLayout(256)).firstCycled, 0);
    EXPECT_EQ(test::WriteAndLoad(dir.file("b.SYS"), test::LogoLayout(256 + 247)).cycleLength(), 9);
}

// Overwrites four bytes in place, lowest byte first as BMP headers store numbers: 129079 (0x1F837)
// becomes 37 F8 01 00. The vector doesn't grow, so at + 4 must not exceed its size.
void Patch32(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t v)
{
    for (std::size_t i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

struct Refusal {
    const char* name;
    const char* fileName;
    // A function rather than the bytes themselves, so that a bitmap is built when its test runs
    // and not when the suite is registered.
    std::function<std::vector<std::uint8_t>()> bytes;
    const char* message;  // after the path
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Refusal; failures then print the case's name.
void PrintTo(const Refusal& r, std::ostream* os) { *os << r.name; }

class Refusals : public ::testing::TestWithParam<Refusal> {};

TEST_P(Refusals, TheLogoCheckMessageNamesTheFile)
{
    const Refusal r = GetParam();
    test::TempDir dir;
    const std::string path = dir.file(r.fileName);
    test::WriteBytes(path, r.bytes());
    const LogoPictureLoad load = LoadLogoPicture(path);
    EXPECT_FALSE(load.accepted());
    // back() on an empty vector is undefined, so the test must stop here if no message came.
    ASSERT_FALSE(load.messages.empty());
    // Only the last message is compared; earlier ones may precede it.
    EXPECT_EQ(load.messages.back(), "Sorry, " + path + r.message);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Refusals,
    ::testing::Values(Refusal{"StillLogo", "still.SYS", [] { return test::BuildBmp(test::LogoLayout(0)); },
                              " is not a Win95 animated logo bitmap"},
                      Refusal{"NotThreeHundredTwentyByFourHundred", "small.SYS",
                              [] {
                                  test::BitmapLayout spec = test::LogoLayout(200);
                                  spec.height = 200;
                                  return test::BuildBmp(spec);
                              },
                              " is not a Win95 animated logo bitmap"},
                      Refusal{"FileSizeFieldWrong", "size.SYS",
                              [] {
                                  auto bytes = test::BuildBmp(test::LogoLayout(200));
                                  // Offset 2 is the file size field. The true size is 14 + 40
                                  // bytes of headers, 1024 of colour table and 128000 of pixels,
                                  // 129078 in all; the field alone is made one too large, and the
                                  // file keeps its length.
                                  Patch32(bytes, 2, 129079);
                                  return bytes;
                              },
                              " cannot be previewed: its file size field is 129079, not 129078"},
                      Refusal{"ImageSizeFieldWrong", "image.SYS",
                              [] {
                                  test::BitmapLayout spec = test::LogoLayout(200);
                                  // Half of the 320 * 400 = 128000 bytes that the pixels take.
                                  spec.sizeImage = 64000;
                                  return test::BuildBmp(spec);
                              },
                              " cannot be previewed: its image size field is 64000, not 128000 or 0"}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// The thumbnailer's reading: every 320x400 256-colour uncompressed bitmap,
// still or animated, under any name, with header values the preview would
// refuse; its pixels and colours as they are stored.
TEST(ScreenPicture, EveryFullSizeBitmapIsDrawnUnderAnyName)
{
    struct Case {
        const char* name;
        const char* fileName;
        std::int32_t clrImportant;
        // Alters the layout before the bitmap is built, whereas patch alters the finished bytes,
        // for header values that should disagree with the rest of the file.
        std::function<void(test::BitmapLayout&)> change;
        std::function<void(std::vector<std::uint8_t>&)> patch;
        // A still bitmap is expected to give 255: a cycle of the single entry 255, which has
        // nowhere to move, so the picture stands still.
        int firstCycled;
    };
    // Cases without a change still need a callable here, since calling an empty std::function
    // throws.
    const auto same = [](test::BitmapLayout&) {};
    const auto asWritten = [](std::vector<std::uint8_t>&) {};
    const Case cases[] = {
        {"still start-up screen", "LOGOW.SYS", 0, same, asWritten, 255},
        {"still screen, another name", "shutdown.bin", 0, same, asWritten, 255},
        {"animated logo, another name", "renamed.bin", 200, same, asWritten, 200},
        {"animated, file size field the preview refuses", "LOGO.SYS", 200, same,
         [](std::vector<std::uint8_t>& b) { Patch32(b, 2, 129079); }, 200},
        {"108-byte header", "LOGOS.SYS", 0, [](test::BitmapLayout& s) { s.infoSize = 108; }, asWritten, 255},
        {"16-entry colour table", "short.SYS", 0, [](test::BitmapLayout& s) { s.clrUsed = 16; }, asWritten, 255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        test::BitmapLayout spec = test::LogoLayout(c.clrImportant);
        c.change(spec);
        std::vector<std::uint8_t> bytes = test::BuildBmp(spec);
        c.patch(bytes);
        const std::string path = dir.file(c.fileName);
        test::WriteBytes(path, bytes);
        const LogoPictureLoad load = LoadScreenPicture(path);
        ASSERT_TRUE(load.accepted()) << (load.messages.empty() ? "" : load.messages[0]);
        const LogoPicture& picture = *load.picture;
        EXPECT_EQ(picture.firstCycled, c.firstCycled);
        // Entry 7 lies within the first 16, so the check also holds for the case with the short
        // colour table.
        EXPECT_EQ(picture.palette[7], spec.color(7));
        ASSERT_EQ(picture.pixels.size(), 640u * 400u);
        // A sample is enough here, and the odd step of 5 across lands on both the left and the
        // right copy of doubled pixels: x = 5 is the second copy of stored column 2, x = 10 the
        // first of column 5.
        for (int y = 0; y < kShownHeight; y += 3)
            for (int x = 0; x < kShownWidth; x += 5)
                ASSERT_EQ(picture.indexAt(x, y), spec.pixel(x / 2, 399 - y)) << "at " << x << "," << y;
    }
}

// Unlike the logo check's refusals, these messages start with the path itself, without "Sorry, ",
// and exactly one is given.
TEST(ScreenPicture, OtherBitmapsAreRefusedWithTheirReason)
{
    struct Case {
        const char* fileName;
        std::function<void(test::BitmapLayout&)> change;
        const char* message;  // after the path
    };
    const Case cases[] = {
        {"wide.SYS", [](test::BitmapLayout& s) { s.width = 640; }, " is not a 320x400 256-color screen"},
        {"planes.SYS", [](test::BitmapLayout& s) { s.planes = 2; }, " is not a 320x400 256-color screen"},
        {"rle.SYS",
         [](test::BitmapLayout& s) {
             // Compression 1 is 8-bit run-length coding, in which the bytes 0, 1 mark the end of
             // the bitmap. The size stays 320x400, so the compression alone is the reason for
             // refusal.
             s.compression = 1;
             s.pixelData = {0, 1};
         },
         " is a compressed bitmap. Only uncompressed bitmaps can be used"},
    };
    for (const Case& c : cases) {
        test::TempDir dir;
        test::BitmapLayout spec = test::LogoLayout(0);
        c.change(spec);
        const std::string path = dir.file(c.fileName);
        test::WriteBmp(path, spec);
        const LogoPictureLoad load = LoadScreenPicture(path);
        EXPECT_FALSE(load.accepted()) << c.fileName;
        ASSERT_EQ(load.messages.size(), 1u) << c.fileName;
        EXPECT_EQ(load.messages[0], path + c.message);
    }
}

TEST(LogoPicture, AnImageSizeFieldOfZeroIsAccepted)
{
    test::TempDir dir;
    auto bytes = test::BuildBmp(test::LogoLayout(247));
    // Offset 34 is the image size field, 20 bytes into the info header that follows the 14-byte
    // file header. BMP allows 0 there for uncompressed pixels.
    Patch32(bytes, 34, 0);
    test::WriteBytes(dir.file("zero.SYS"), bytes);
    EXPECT_TRUE(LoadLogoPicture(dir.file("zero.SYS")).accepted());
}

TEST(LogoPicture, AFileShorterThanItsPixelsIsAnInputOutputError)
{
    test::TempDir dir;
    test::BitmapLayout spec = test::LogoLayout(200);
    // One stored row of 320 one-byte pixels is cut off the end, so headers and colour table are
    // whole and the shortage shows only in the pixels.
    spec.truncateTo = 129078 - 320;
    test::WriteBmp(dir.file("short.SYS"), spec);
    try {
        LoadLogoPicture(dir.file("short.SYS"));
        FAIL() << "a short file was loaded";
    } catch (const IoError& e) {
        EXPECT_STREQ(e.what(), "Read beyond end of file");
        EXPECT_EQ(e.path(), dir.file("short.SYS"));
    }
}

TEST(Rgb32, EachPixelIsItsColourAtTheTickAsOpaqueRedGreenBlue)
{
    test::TempDir dir;
    const LogoPicture picture = test::WriteAndLoad(dir.file("logo.SYS"), test::LogoLayout(247));
    // Sized up front, one 32-bit value for each shown pixel.
    std::vector<std::uint32_t> out(picture.pixels.size());
    // Tick 0 checks the colours as loaded, tick 4 the same pixels after the nine cycled entries
    // have moved on.
    for (const std::uint64_t tick : {0u, 4u}) {
        const ColorTable colors = picture.paletteAt(tick);
        test::PaintRgb32(picture, ToRgb32(colors), out);
        for (std::size_t i = 0; i < out.size(); ++i) {
            const RgbQuad& c = colors[picture.pixels[i]];
            ASSERT_EQ(out[i],
                      0xFF000000u | (std::uint32_t{c.rgbRed} << 16) | (std::uint32_t{c.rgbGreen} << 8) | c.rgbBlue)
                << "pixel " << i << " at tick " << tick;
        }
    }
    // RgbQuad lists blue, green, red and a reserved byte, so 0x11 is the red and ends up highest
    // below the alpha. The reserved 0x7F must not leak into the alpha, which stays 0xFF.
    EXPECT_EQ(ToRgb32(ColorTable{RgbQuad{0x33, 0x22, 0x11, 0x7F}})[0], 0xFF112233u);
}

}  // namespace
}  // namespace glimmerly
