// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>
#include <unistd.h>

#include "fixtures/bmp_builder.h"
#include "platform/io_error.h"
#include "slots/bitmap_stuff.h"

namespace glimmerly {
namespace {

using test::BitmapLayout;
using test::TempDir;

struct ReadCase {
    const char* what;
    const char* fileName;
    std::function<void(BitmapLayout&)> change;
    TBitmapStatus status;
    const char* message;  // after "<path> "; nullptr: accepted
};

TEST(ReadBitmap, StatusesAndMessagesInTheirOrder)
{
    const ReadCase cases[] = {
        {"plain 320x400 bitmap", "a.bmp", [](BitmapLayout&) {}, stFullSize, nullptr},
        {"logo name, 256 colours", "a.SYS", [](BitmapLayout&) {}, stStillLogo, nullptr},
        {"logo name, lower case", "a.sys",
         [](BitmapLayout& s) {
             s.clrImportant = 5;
             s.clrUsed = 256;
         },
         stAnimatedLogo, nullptr},
        {"logo name, 100 colours", "a.SYS", [](BitmapLayout& s) { s.clrUsed = 100; }, stFullSize, nullptr},
        {"logo name, important 5", "a.SYS", [](BitmapLayout& s) { s.clrImportant = 5; }, stAnimatedLogo, nullptr},
        {"logo name, important -1", "a.SYS", [](BitmapLayout& s) { s.clrImportant = -1; }, stStillLogo, nullptr},
        {"animated header, .BMP name", "a.bmp", [](BitmapLayout& s) { s.clrImportant = 5; }, stFullSize, nullptr},
        {"two planes", "a.bmp", [](BitmapLayout& s) { s.planes = 2; }, stMustResize, nullptr},
        {"640x480", "a.bmp",
         [](BitmapLayout& s) {
             s.width = 640;
             s.height = 480;
         },
         stMustResize, nullptr},
        {"odd width", "a.bmp",
         [](BitmapLayout& s) {
             s.width = 99;
             s.height = 50;
         },
         stMustResize, nullptr},
        {"24 bits", "a.bmp",
         [](BitmapLayout& s) {
             s.bitCount = 24;
             s.width = 4;
             s.height = 4;
         },
         stEmpty, "is a 16777216-color bitmap. Only 256-color bitmaps can be used."},
        {"4 bits", "a.bmp",
         [](BitmapLayout& s) {
             s.bitCount = 4;
             s.clrUsed = 16;
         },
         stEmpty, "is a 16-color bitmap. Only 256-color bitmaps can be used."},
        {"32 bits", "a.bmp",
         [](BitmapLayout& s) {
             s.bitCount = 32;
             s.width = 2;
             s.height = 2;
         },
         stEmpty, "is a 4294967296-color bitmap. Only 256-color bitmaps can be used."},
        {"damaged bit count", "a.bmp",
         [](BitmapLayout& s) {
             s.bitCount = 40000;
             s.width = 2;
             s.height = 2;
         },
         stEmpty, "has 40000 bits a pixel, which no bitmap format has."},
        {"OS/2 header", "a.bmp", [](BitmapLayout& s) { s.infoSize = 12; }, stEmpty,
         " may be an OS/2-style bitmap file. Only Windows-style bitmaps can be used."},
        {"64-byte header", "a.bmp", [](BitmapLayout& s) { s.infoSize = 64; }, stEmpty,
         " may be an OS/2-style bitmap file. Only Windows-style bitmaps can be used."},
        {"OS/2 2.x short header", "a.bmp", [](BitmapLayout& s) { s.infoSize = 16; }, stEmpty,
         " may be an OS/2-style bitmap file. Only Windows-style bitmaps can be used."},
        {"OS/2 2.x 24-byte header", "a.bmp", [](BitmapLayout& s) { s.infoSize = 24; }, stEmpty,
         " may be an OS/2-style bitmap file. Only Windows-style bitmaps can be used."},
        {"52-byte Windows header", "a.bmp", [](BitmapLayout& s) { s.infoSize = 52; }, stEmpty,
         "has a 52-byte Windows information header. Only bitmaps with a 40-, 108- or 124-byte header can be used."},
        {"56-byte Windows header", "a.bmp", [](BitmapLayout& s) { s.infoSize = 56; }, stEmpty,
         "has a 56-byte Windows information header. Only bitmaps with a 40-, 108- or 124-byte header can be used."},
        {"no known header size", "a.bmp", [](BitmapLayout& s) { s.infoSize = 200; }, stEmpty,
         "has an information header of 200 bytes, which no bitmap format has."},
        // A bit count of 0: the pixels are a JPEG or PNG stream.
        {"bit count 0 (JPEG)", "a.bmp",
         [](BitmapLayout& s) {
             s.bitCount = 0;
             s.compression = 4;
         },
         stEmpty, "is a compressed bitmap. Only uncompressed bitmaps can be used"},
        {"bit count 0 (PNG)", "a.bmp",
         [](BitmapLayout& s) {
             s.bitCount = 0;
             s.compression = 5;
         },
         stEmpty, "is a compressed bitmap. Only uncompressed bitmaps can be used"},
        {"RLE8", "a.bmp", [](BitmapLayout& s) { s.compression = 1; }, stEmpty,
         "is a compressed bitmap. Only uncompressed bitmaps can be used"},
        {"zero width", "a.bmp", [](BitmapLayout& s) { s.width = 0; }, stEmpty,
         "is 0x400 pixels. Only bitmaps with a positive width and height can be used."},
        {"top-down rows", "a.bmp", [](BitmapLayout& s) { s.height = -400; }, stEmpty,
         "is 320x-400 pixels. Only bitmaps with a positive width and height can be used."},
        {"10 bytes", "a.bmp", [](BitmapLayout& s) { s.truncateTo = 10; }, stEmpty, "is not a bitmap file."},
        {"header cut at 40", "a.bmp", [](BitmapLayout& s) { s.truncateTo = 40; }, stEmpty, "is not a bitmap file."},
        {"short colour table", "a.bmp", [](BitmapLayout& s) { s.truncateTo = 54 + 100; }, stEmpty, ""},
        {"short 16-entry table", "a.bmp",
         [](BitmapLayout& s) {
             s.clrUsed = 16;
             s.truncateTo = 54 + 60;
         },
         stEmpty, ""},
        // Beyond 256 entries only the first 256 are read: a table that ends
        // after them is no short table.
        {"clrUsed 1000", "a.bmp",
         [](BitmapLayout& s) {
             s.clrUsed = 1000;
             s.truncateTo = 54 + 1024;
         },
         stFullSize, nullptr},
        {"GIMP's 124-byte header", "a.bmp", [](BitmapLayout& s) { s.infoSize = 124; }, stFullSize, nullptr},
        {"108-byte header", "a.bmp",
         [](BitmapLayout& s) {
             s.infoSize = 108;
             s.clrUsed = 20;
         },
         stFullSize, nullptr},
        {"124-byte header, 24 bits", "a.bmp",
         [](BitmapLayout& s) {
             s.infoSize = 124;
             s.bitCount = 24;
             s.width = 2;
             s.height = 2;
         },
         stEmpty, "is a 16777216-color bitmap. Only 256-color bitmaps can be used."},
    };
    TempDir dir;
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.what);
        BitmapLayout spec;
        c.change(spec);
        const std::string path = dir.file(c.fileName);
        test::WriteBmp(path, spec);

        TBitmapStuff slot;
        slot.FileName = "/previous.bmp";
        const auto refused = ReadBitmap(path, slot);
        EXPECT_EQ(slot.Status, c.status);
        if (c.message == nullptr) {
            EXPECT_FALSE(refused.has_value()) << *refused;
            EXPECT_EQ(slot.FileName, path);
            EXPECT_EQ(slot.InfoHeader.biSize, 40u) << "the slot always holds a 40-byte header";
        } else {
            ASSERT_TRUE(refused.has_value());
            const std::string expected = std::string(c.message).empty() ? "Unable to open file " + path
                                                                        : path + " " + c.message;
            EXPECT_EQ(*refused, expected);
            EXPECT_EQ(slot.FileName, "/previous.bmp") << "a refused file keeps the slot's name";
        }
    }
}

TEST(ReadBitmap, WrongSignatureAndMissingFile)
{
    TempDir dir;
    auto bytes = test::BuildBmp(BitmapLayout{});
    bytes[0] = 'X';
    test::WriteBytes(dir.file("x.bmp"), bytes);
    TBitmapStuff slot;
    EXPECT_EQ(ReadBitmap(dir.file("x.bmp"), slot).value(), dir.file("x.bmp") + " is not a bitmap file.");
    EXPECT_EQ(ReadBitmap(dir.file("gone.bmp"), slot).value(), "Unable to open file " + dir.file("gone.bmp"));
    EXPECT_EQ(slot.Status, stEmpty);
}

TEST(ReadBitmap, ColourTableComesFromWhereTheFileKeepsIt)
{
    TempDir dir;
    auto color = [](int i) { return RgbQuad{static_cast<std::uint8_t>(i + 1), 2, 3, 0}; };
    const struct {
        std::uint32_t infoSize;
        std::int32_t clrUsed;
    } cases[] = {{40, 16}, {40, 0}, {124, 16}, {108, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.infoSize);
        BitmapLayout spec;
        spec.infoSize = c.infoSize;
        spec.clrUsed = c.clrUsed;
        spec.color = color;
        test::WriteBmp(dir.file("p.bmp"), spec);
        TBitmapStuff slot;
        ASSERT_FALSE(ReadBitmap(dir.file("p.bmp"), slot));
        EXPECT_EQ(slot.ColorTableOffset, 14 + c.infoSize);
        const int entries = c.clrUsed > 0 ? c.clrUsed : 256;
        for (int i = 0; i < 256; ++i) {
            const RgbQuad expected = i < entries ? color(i) : RgbQuad{};
            EXPECT_EQ(slot.Palette[static_cast<std::size_t>(i)], expected) << "entry " << i;
        }
    }
}

TEST(CountColors, CountsEveryIndexOfThe320x400Image)
{
    TempDir dir;
    BitmapLayout spec;
    spec.pixel = [](int x, int y) { return static_cast<std::uint8_t>(y < 200 ? 7 : (x < 10 ? 200 : 9)); };
    spec.infoSize = 124;  // pixels start where bfOffBits says, after the longer header
    test::WriteBmp(dir.file("c.bmp"), spec);
    TBitmapStuff slot;
    ASSERT_FALSE(ReadBitmap(dir.file("c.bmp"), slot));
    CountColors(slot);
    EXPECT_EQ(slot.ColorsPresent, 3);
    EXPECT_EQ(slot.PixelCounts[7], 200 * 320);
    EXPECT_EQ(slot.PixelCounts[200], 200 * 10);
    EXPECT_EQ(slot.PixelCounts[9], 200 * 310);
}

TEST(CountColors, ShortPixelDataFailsAndLeavesTheSlot)
{
    TempDir dir;
    BitmapLayout spec;
    spec.truncateTo = kFinishedFileSize - 1;
    test::WriteBmp(dir.file("short.bmp"), spec);
    TBitmapStuff slot;
    ASSERT_FALSE(ReadBitmap(dir.file("short.bmp"), slot));
    slot.ColorsPresent = 42;
    try {
        CountColors(slot);
        FAIL();
    } catch (const IoError& e) {
        EXPECT_STREQ(e.what(), "Read beyond end of file");
    }
    EXPECT_EQ(slot.ColorsPresent, 42);
    EXPECT_EQ(slot.Status, stFullSize);
}

TEST(CountColors, HugeOffsetIsAReadErrorNotAWildRead)
{
    TempDir dir;
    auto bytes = test::BuildBmp(BitmapLayout{});
    bytes[10] = bytes[11] = bytes[12] = bytes[13] = 0xFF;  // bfOffBits 4294967295
    test::WriteBytes(dir.file("far.bmp"), bytes);
    TBitmapStuff slot;
    ASSERT_FALSE(ReadBitmap(dir.file("far.bmp"), slot));
    EXPECT_THROW(CountColors(slot), IoError);
}

TEST(FirstPixelIndex, IsTheLowerLeftPixel)
{
    TempDir dir;
    BitmapLayout spec;
    spec.pixel = [](int x, int y) { return static_cast<std::uint8_t>(x == 0 && y == 0 ? 77 : 1); };
    test::WriteBmp(dir.file("f.bmp"), spec);
    EXPECT_EQ(FirstPixelIndex(dir.file("f.bmp")), 77);
    EXPECT_THROW(FirstPixelIndex(dir.file("none.bmp")), IoError);
}

}  // namespace
}  // namespace glimmerly
