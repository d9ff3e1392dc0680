// SPDX-License-Identifier: GPL-3.0-or-later
// The kinds of bitmap the public BMP test suite covers, built here byte by
// byte: each good kind read as Pillow reads it, pixel for pixel; each
// questionable kind as most viewers read it; each bad kind refused with the
// same reason by the slots' reader (what info and tile say) and the import.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <sstream>

#include "fixtures/bmp_builder.h"
#include "fixtures/run_command.h"
#include "import/import_picture.h"
#include "import/picture_decoder.h"
#include "platform/text.h"
#include "slots/bitmap_stuff.h"

namespace glimmerly {
namespace {

using test::BitmapLayout;

bool HavePillow()
{
    // Being static, this starts Python once per process, and later calls reuse the answer.
    static const bool have = test::RunCommand({"/usr/bin/python3", "-c", "import PIL"}).exitCode == 0;
    return have;
}

// Pillow's decoding as RGBA, or nothing when Pillow refuses the file.
std::optional<RgbaPicture> PillowRgba(const std::string& path)
{
    // The path goes in as an argument of its own, not as part of the script, so no quoting is
    // needed. The script prints width, height and the RGBA bytes as hex digits, parted by blanks.
    const auto r = test::RunCommand({"/usr/bin/python3", "-c", R"PY(
import sys
from PIL import Image
im = Image.open(sys.argv[1]).convert("RGBA")
print(im.size[0], im.size[1], im.tobytes().hex())
)PY",
                                     path});
    // An exception in the script, such as Pillow refusing the file, ends Python with a non-zero
    // exit code.
    if (r.exitCode != 0)
        return std::nullopt;
    std::istringstream in(r.out);
    RgbaPicture p;
    std::string hex;
    in >> p.width >> p.height >> hex;
    // Two digits make a byte, so "ff" gives 255. Testing i + 1 keeps the unsigned arithmetic from
    // wrapping when the text is empty.
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        p.rgba.push_back(static_cast<std::uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return p;
}

// The RGBA pixels as the decoder gives them, before ImportPictureFile turns them into palette
// indices.
RgbaPicture Decoded(const std::string& path) { return DecodePicture(path, false).pixels; }

// A little-endian pixel stream of `bytesPerPixel`, rows padded to 4 bytes.
std::vector<std::uint8_t> DirectRows(int w, int h, int bytesPerPixel,
                                     const std::function<std::uint32_t(int, int)>& pixel)
{
    // Row y = 0 is the first in the file, which is the bottom row of the picture unless the height
    // is negative. The lowest byte of a pixel goes first, so 0xRRGGBB is stored as blue, green,
    // red.
    std::vector<std::uint8_t> out;
    for (int y = 0; y < h; ++y) {
        std::size_t n = 0;
        for (int x = 0; x < w; ++x)
            for (int b = 0; b < bytesPerPixel; ++b, ++n)
                out.push_back(static_cast<std::uint8_t>(pixel(x, y) >> (8 * b)));
        // Eleven pixels of 3 bytes take 33, and three zeros bring the row to 36.
        for (; n % 4 != 0; ++n)
            out.push_back(0);
    }
    return out;
}

// Paletted rows of 1, 2 or 4 bits, most significant first.
std::vector<std::uint8_t> PackedRows(int w, int h, int bits, const std::function<int(int, int)>& index)
{
    std::vector<std::uint8_t> out;
    // Rounds the bits of a row up to whole 32-bit words: 13 pixels of 4 bits are 52 bits, (52 +
    // 31) / 32 = 2 words, so 8 bytes.
    const int stride = (w * bits + 31) / 32 * 4;
    for (int y = 0; y < h; ++y) {
        std::vector<std::uint8_t> row(static_cast<std::size_t>(stride), 0);
        for (int x = 0; x < w; ++x) {
            const int bit = x * bits;
            // With 4 bits, x = 0 is shifted by 4 into the high half and x = 1 by 0 into the low
            // half. An index must fit in its bits, or it would run into the pixel to its left; the
            // OR relies on the row starting as zeros.
            row[static_cast<std::size_t>(bit / 8)] |= static_cast<std::uint8_t>(index(x, y) << (8 - bits - bit % 8));
        }
        out.insert(out.end(), row.begin(), row.end());
    }
    return out;
}

// The common start of the layouts below, which then change single fields. A count of 0 entries
// stands for the full table of the bit depth, as in the file format.
BitmapLayout Small(int w, int h, std::uint16_t bits, int entries)
{
    BitmapLayout s;
    s.width = w;
    s.height = h;
    s.bitCount = bits;
    s.clrUsed = entries;
    // Used where no pixelData is given. The values run through all of 0 to 255, so a good kind
    // with a shorter table has to bring its own pixels.
    s.pixel = [](int x, int y) { return static_cast<std::uint8_t>((x * 7 + y * 13) % 256); };
    return s;
}

// The layout is made by a function, so nothing is built until a test asks for it. The name also
// becomes part of the test's name.
struct GoodKind {
    const char* name;
    std::function<BitmapLayout()> spec;
};

const GoodKind kGoodKinds[] = {
    {"pal1",
     [] {
         auto s = Small(37, 5, 1, 2);
         // The 37 pixels end inside the fifth byte, and the row is then padded to 8.
         s.pixelData = PackedRows(37, 5, 1, [](int x, int y) { return (x + y) % 2; });
         return s;
     }},
    {"pal4",
     [] {
         auto s = Small(13, 6, 4, 16);
         // An odd width leaves the last byte half used: 13 pixels fill six and a half bytes of the
         // eight.
         s.pixelData = PackedRows(13, 6, 4, [](int x, int y) { return (x + 3 * y) % 16; });
         return s;
     }},
    {"pal4 short table",
     [] {
         auto s = Small(13, 6, 4, 12);
         // Taking the remainder by 12 keeps the indices inside the short table; indices past a
         // table have a test of their own below.
         s.pixelData = PackedRows(13, 6, 4, [](int x, int y) { return (x + 3 * y) % 12; });
         return s;
     }},
    {"pal8", [] { return Small(41, 7, 8, 0); }},
    {"pal8 short table",
     [] {
         auto s = Small(41, 7, 8, 100);
         s.pixel = [](int x, int y) { return static_cast<std::uint8_t>((x + y) % 100); };
         return s;
     }},
    {"pal8 top-down",
     [] {
         auto s = Small(19, 9, 8, 0);
         // A negative height means that the top row is stored first.
         s.height = -9;
         return s;
     }},
    {"pal8 108-byte header",
     [] {
         auto s = Small(19, 9, 8, 0);
         s.infoSize = 108;
         return s;
     }},
    {"pal8 124-byte header",
     [] {
         auto s = Small(19, 9, 8, 0);
         s.infoSize = 124;
         return s;
     }},
    {"pal8 pixels at an odd offset",
     [] {
         auto s = Small(19, 9, 8, 0);
         // The headers and the table take 14 + 40 + 1024 bytes, so the pixels begin at 1081. A
         // reader that works out the place itself, instead of using the offset in the file header,
         // would be 3 bytes off.
         s.gapBeforePixels = 3;
         return s;
     }},
    {"pal8 OS/2 version 1",
     [] {
         auto s = Small(19, 9, 8, 0);
         s.infoSize = 12;
         // The 12-byte header has no field for the number of colours, so the table's length is
         // given apart from clrUsed.
         s.paletteEntries = 256;
         return s;
     }},
    {"pal8 OS/2 version 2 (64 bytes)",
     [] {
         auto s = Small(19, 9, 8, 0);
         s.infoSize = 64;
         return s;
     }},
    {"pal8 RLE, no deltas",
     [] {
         auto s = Small(8, 3, 8, 0);
         // Row 0 becomes 9 9 9 1 2 3 4 5: the run of 3 and the 5 literal bytes fill the width of
         // 8, and a zero pads the odd literal count to an even one. Row 1 is eight times 200, row
         // 2 four 7s and four 250s.
         s.compression = 1;
         // A run, an absolute run (padded), end of line; a run to the end;
         // a row of two runs, end of bitmap.
         s.pixelData = std::vector<std::uint8_t>{3, 9, 0, 5, 1, 2, 3, 4, 5, 0, 0, 0, 8, 200, 0, 0, 4, 7, 4, 250, 0, 1};
         return s;
     }},
    {"pal4 RLE, no deltas",
     [] {
         auto s = Small(8, 2, 4, 16);
         s.compression = 2;
         // A 4-bit run alternates the two halves of its byte: 4, 0x1F gives 1 F 1 F. The literal 2
         // 3 4 5 then fills the row; its two bytes need no padding. The second row is E 5 four
         // times over.
         s.pixelData = std::vector<std::uint8_t>{4, 0x1F, 0, 4, 0x23, 0x45, 0, 0, 8, 0xE5, 0, 1};
         return s;
     }},
    {"rgb16 (5-5-5)",
     [] {
         auto s = Small(11, 4, 16, 0);
         // No colour table is to be written, since the pixels hold their colours themselves.
         s.paletteEntries = 0;
         // The mask clears the top bit, which 5-5-5 does not use.
         s.pixelData =
             DirectRows(11, 4, 2, [](int x, int y) { return static_cast<std::uint32_t>(x * 2917 + y * 911) & 0x7FFF; });
         return s;
     }},
    {"rgb16 bit fields (5-6-5)",
     [] {
         auto s = Small(11, 4, 16, 0);
         s.paletteEntries = 0;
         s.compression = 3;
         // Red, green and blue in this order. Green has six bits, so a reader that took 5-5-5 for
         // granted would get other colours.
         s.masks = {0xF800, 0x07E0, 0x001F};
         s.pixelData =
             DirectRows(11, 4, 2, [](int x, int y) { return static_cast<std::uint32_t>(x * 2917 + y * 911) & 0xFFFF; });
         return s;
     }},
    {"rgb24",
     [] {
         auto s = Small(11, 4, 24, 0);
         s.paletteEntries = 0;
         s.pixelData =
             DirectRows(11, 4, 3, [](int x, int y) { return static_cast<std::uint32_t>(x * 0x1F3A7 + y * 0x9C41); });
         return s;
     }},
    {"rgb24 with an unused colour table",
     [] {
         // The 16 entries stand between the header and the pixels and have to be skipped, as no
         // pixel refers to them.
         auto s = Small(11, 4, 24, 16);
         s.pixelData =
             DirectRows(11, 4, 3, [](int x, int y) { return static_cast<std::uint32_t>(x * 0x1F3A7 + y * 0x9C41); });
         return s;
     }},
    {"rgb24 108-byte header",
     [] {
         auto s = Small(11, 4, 24, 0);
         s.infoSize = 108;
         s.paletteEntries = 0;
         // Red is x, green 2x and blue 3x, so x = 10 reads as 10, 20, 30; channels in the wrong
         // order would show at once.
         s.pixelData = DirectRows(11, 4, 3, [](int x, int) { return static_cast<std::uint32_t>(x * 0x10203); });
         return s;
     }},
    {"rgb32",
     [] {
         auto s = Small(11, 4, 32, 0);
         s.paletteEntries = 0;
         s.pixelData = DirectRows(
             11, 4, 4, [](int x, int y) { return static_cast<std::uint32_t>(x * 0x1F3A7 + y * 0x9C41) & 0xFFFFFF; });
         return s;
     }},
    {"rgb32 bit fields",
     [] {
         auto s = Small(11, 4, 32, 0);
         s.paletteEntries = 0;
         s.compression = 3;
         // These masks describe the usual order of a 32-bit pixel, so the picture must equal that
         // of the plain rgb32 kind.
         s.masks = {0xFF0000, 0xFF00, 0xFF};
         s.pixelData = DirectRows(
             11, 4, 4, [](int x, int y) { return static_cast<std::uint32_t>(x * 0x1F3A7 + y * 0x9C41) & 0xFFFFFF; });
         return s;
     }},
    {"rgba32 with its alpha mask",
     [] {
         auto s = Small(11, 4, 32, 0);
         s.paletteEntries = 0;
         // The fourth mask, for alpha, needs a header with a field for it.
         s.infoSize = 124;
         s.compression = 3;
         s.masks = {0xFF0000, 0xFF00, 0xFF, 0xFF000000};
         // Alpha is 23 times x, from 0 in the first column to 230 in the last, so no pixel is
         // fully opaque.
         s.pixelData = DirectRows(11, 4, 4, [](int x, int y) {
             return static_cast<std::uint32_t>(x * 0x1F3A7 + y * 0x9C41) | static_cast<std::uint32_t>(x * 23) << 24;
         });
         return s;
     }},
};

// GoogleTest finds this by the type's namespace and prints the name in its messages, instead of
// the raw bytes of the struct.
void PrintTo(const GoodKind& kind, std::ostream* out) { *out << kind.name; }

class GoodBmp : public testing::TestWithParam<GoodKind> {};

TEST_P(GoodBmp, ReadsAsPillowReadsIt)
{
    // Without Pillow there is nothing to compare with, so the test is reported as skipped and not
    // as passed.
    if (!HavePillow())
        GTEST_SKIP() << "no Pillow (/usr/bin/python3 -c 'import PIL')";
    test::TempDir dir;
    const std::string path = dir.file("k.bmp");
    test::WriteBmp(path, GetParam().spec());
    const auto pillow = PillowRgba(path);
    ASSERT_TRUE(pillow.has_value()) << "Pillow refused the file";
    const RgbaPicture ours = Decoded(path);
    // Equal sizes must be certain before the loop, which indexes Pillow's bytes by the length of
    // ours.
    ASSERT_EQ(ours.width, pillow->width);
    ASSERT_EQ(ours.height, pillow->height);
    for (std::size_t i = 0; i < ours.rgba.size(); i += 4) {
        const std::size_t px = i / 4;
        // All four channels count, alpha too: a kind without alpha has to read as opaque in both.
        ASSERT_TRUE(std::equal(&ours.rgba[i], &ours.rgba[i] + 4, &pillow->rgba[i]))
            << "pixel " << px % static_cast<std::size_t>(ours.width) << "," << px / static_cast<std::size_t>(ours.width)
            << ": ours " << int(ours.rgba[i]) << "," << int(ours.rgba[i + 1]) << "," << int(ours.rgba[i + 2]) << ","
            << int(ours.rgba[i + 3]) << " Pillow's " << int(pillow->rgba[i]) << "," << int(pillow->rgba[i + 1]) << ","
            << int(pillow->rgba[i + 2]) << "," << int(pillow->rgba[i + 3]);
    }
}

// Every kind comes through the import at 256 colours unchanged: the
// paletted ones have at most 256 colours, and the true-colour pictures here
// fewer pixels than that. (Transparent pixels become the transparent entry.)
TEST_P(GoodBmp, ImportsLosslesslyAt256Colors)
{
    const BitmapLayout spec = GetParam().spec();
    test::TempDir dir;
    const std::string path = dir.file("k.bmp");
    test::WriteBmp(path, spec);
    const RgbaPicture source = Decoded(path);
    ImportOptions options;
    // Dithering may give a pixel another colour than its own on purpose, which would spoil an
    // exact comparison.
    options.dither = false;
    const IndexedPicture imported = ImportPictureFile(path, options);
    ASSERT_EQ(imported.width, source.width);
    ASSERT_EQ(imported.height, source.height);
    for (std::size_t i = 0; i < imported.indices.size(); ++i) {
        // Pixels that are not fully opaque are left out, since their colour need not survive in
        // the palette.
        if (source.rgba[i * 4 + 3] != 255)
            continue;
        const RgbQuad q = imported.palette[imported.indices[i]];
        ASSERT_EQ((std::array<int, 3>{q.rgbRed, q.rgbGreen, q.rgbBlue}),
                  (std::array<int, 3>{source.rgba[i * 4], source.rgba[i * 4 + 1], source.rgba[i * 4 + 2]}))
            << "pixel " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, GoodBmp, testing::ValuesIn(kGoodKinds),
                         [](const testing::TestParamInfo<GoodKind>& kind) {
                             // Test names may hold only letters, digits and underscores, so "rgb16
                             // (5-5-5)" becomes rgb16__5_5_5_. Two kinds must not end up with the
                             // same name after this.
                             std::string name;
                             for (const char c : std::string(kind.param.name))
                                 name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return name;
                         });

// Two files whose pictures must be the same.
void ExpectSamePicture(const BitmapLayout& a, const BitmapLayout& b)
{
    test::TempDir dir;
    test::WriteBmp(dir.file("a.bmp"), a);
    test::WriteBmp(dir.file("b.bmp"), b);
    const RgbaPicture pa = Decoded(dir.file("a.bmp"));
    const RgbaPicture pb = Decoded(dir.file("b.bmp"));
    EXPECT_EQ(pa.width, pb.width);
    EXPECT_EQ(pa.height, pb.height);
    // A plain truth test, so that a failure does not print both pictures byte by byte.
    EXPECT_TRUE(pa.rgba == pb.rgba);
}

TEST(QuestionableBmp, OsTwoWithAShortTableEqualsItsWindowsTwin)
{
    // The OS/2 table's length is only told by where the pixels begin: 252
    // three-byte entries here.
    BitmapLayout os2 = Small(64, 4, 8, 0);
    os2.infoSize = 12;
    os2.paletteEntries = 252;
    os2.pixel = [](int x, int y) { return static_cast<std::uint8_t>((x * 4 + y) % 252); };
    // The copy keeps the pixels and colours; only the header's form changes. With paletteEntries
    // at -1 the table's length comes from clrUsed again.
    BitmapLayout windows = os2;
    windows.infoSize = 40;
    windows.paletteEntries = -1;
    windows.clrUsed = 252;
    ExpectSamePicture(os2, windows);
    test::TempDir dir;
    test::WriteBmp(dir.file("os2.bmp"), os2);
    const RgbaPicture p = Decoded(dir.file("os2.bmp"));
    // Entry 250 (x = 62 of the third row from the bottom) is its own
    // colour, not a neighbour's.
    const std::size_t at = (1 * 64 + 62) * 4;
    // Row 1 from the top of four is file row 2, and 62 * 4 + 2 = 250. Entries read as four bytes
    // instead of three would have drifted far from this colour.
    EXPECT_EQ(p.rgba[at], os2.color(250).rgbRed);
    EXPECT_EQ(p.rgba[at + 1], os2.color(250).rgbGreen);
}

TEST(QuestionableBmp, FakeAlphaOfAPlain32BitBitmapIsIgnored)
{
    BitmapLayout s = Small(16, 4, 32, 0);
    s.paletteEntries = 0;
    // The shift binds tighter than the exclusive or, so x * 37 + y changes only the top byte,
    // which then looks like varying alpha.
    s.pixelData = DirectRows(16, 4, 4, [](int x, int y) {
        return 0x123456u * static_cast<std::uint32_t>(x + 1) ^ static_cast<std::uint32_t>(x * 37 + y) << 24;
    });
    // The 124-byte header does have a field for an alpha mask, but without bit fields the fourth
    // byte still means nothing.
    for (const std::uint32_t header : {40u, 124u}) {
        SCOPED_TRACE(header);
        s.infoSize = header;
        test::TempDir dir;
        test::WriteBmp(dir.file("f.bmp"), s);
        const RgbaPicture p = Decoded(dir.file("f.bmp"));
        // Starts at 3 and steps by 4, so it visits the alpha bytes alone.
        for (std::size_t i = 3; i < p.rgba.size(); i += 4)
            ASSERT_EQ(p.rgba[i], 255) << "pixel " << i / 4;
        const IndexedPicture imported = ImportPictureFile(dir.file("f.bmp"), ImportOptions{});
        // -1 means that the import set no transparent entry.
        EXPECT_EQ(imported.transparentIndex, -1);
    }
}

TEST(QuestionableBmp, IndicesPastTheTableAreBlackAndTheSameEveryRun)
{
    BitmapLayout s = Small(64, 8, 8, 101);
    // The indices go up to 255 while the table ends at 100: x = 40 in file row 0 gives 160.
    s.pixel = [](int x, int y) { return static_cast<std::uint8_t>((x * 4 + y * 31) % 256); };
    test::TempDir dir;
    test::WriteBmp(dir.file("bad.bmp"), s);
    const RgbaPicture p = Decoded(dir.file("bad.bmp"));
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 64; ++x) {
            // The decoded picture has its top row first and the file its bottom row, hence 7 - y.
            const int index = s.pixel(x, 7 - y);
            if (index < 101)
                continue;
            const std::uint8_t* q = &p.rgba[static_cast<std::size_t>(y * 64 + x) * 4];
            ASSERT_EQ((std::array<int, 4>{q[0], q[1], q[2], q[3]}), (std::array<int, 4>{0, 0, 0, 255}))
                << x << "," << y;
        }
    // The imported file, byte for byte, ten times.
    std::vector<std::uint8_t> first;
    // Colours taken from memory behind the table could change from one run to the next; comparing
    // ten outputs with the first guards against that, in the written file as well as in the
    // decoder.
    for (int run = 0; run < 10; ++run) {
        const std::string out = dir.file("out" + std::to_string(run) + ".bmp");
        WriteImportedPicture(ImportPictureFile(dir.file("bad.bmp"), ImportOptions{}), out);
        const auto bytes = test::ReadBytes(out);
        if (run == 0)
            first = bytes;
        ASSERT_EQ(bytes, first) << "run " << run;
    }
}

// Masks in the 52- and 56-byte headers' own fields read as after the
// 40-byte header.
TEST(QuestionableBmp, MasksInTheLongerHeadersEqualTheirShortTwin)
{
    BitmapLayout twin = Small(11, 4, 16, 0);
    twin.paletteEntries = 0;
    twin.compression = 3;
    twin.masks = {0xF800, 0x07E0, 0x001F};
    twin.pixelData =
        DirectRows(11, 4, 2, [](int x, int y) { return static_cast<std::uint32_t>(x * 2917 + y * 911) & 0xFFFF; });
    for (const std::uint32_t header : {52u, 56u, 108u}) {
        SCOPED_TRACE(header);
        BitmapLayout longer = twin;
        longer.infoSize = header;
        // A zero fourth mask says that there is no alpha, so the picture must stay as opaque as
        // the twin's.
        longer.masks = {0xF800, 0x07E0, 0x001F, 0};
        ExpectSamePicture(longer, twin);
    }
}

TEST(QuestionableBmp, AnOversizedTableReadsItsFirstEntries)
{
    // An 8-bit index reaches only 256 entries. The other 44 must be ignored, yet still be counted
    // in where the pixels begin.
    BitmapLayout big = Small(32, 4, 8, 300);
    BitmapLayout plain = big;
    plain.clrUsed = 0;
    ExpectSamePicture(big, plain);
}

// Deltas and an early end leave pixels no code sets: entry 0, as most
// viewers show them (the twin spells those pixels out).
TEST(QuestionableBmp, RunLengthDeltasAndEarlyEndsLeaveEntryZero)
{
    BitmapLayout rle8 = Small(6, 4, 8, 16);
    rle8.compression = 1;
    // Row 0: 2 x 5, delta right 2 and up 1; row 1 from x 4: 2 x 6; end of
    // line; row 2: absolute 1 2 3; end of bitmap (row 3 untouched).
    rle8.pixelData = std::vector<std::uint8_t>{2, 5, 0, 2, 2, 1, 2, 6, 0, 0, 0, 3, 1, 2, 3, 0, 0, 1};
    // Listed in file order, bottom row first. After the two 5s the position is x = 2; the delta
    // moves it to x = 4 in row 1, where the 6s go.
    const std::uint8_t rows[4][6] = {{5, 5, 0, 0, 0, 0}, {0, 0, 0, 0, 6, 6}, {1, 2, 3, 0, 0, 0}, {0, 0, 0, 0, 0, 0}};
    BitmapLayout twin = rle8;
    twin.compression = 0;
    // With no ready-made data left, the layout takes its pixels from the function set next.
    twin.pixelData.reset();
    twin.pixel = [rows](int x, int y) { return rows[y][x]; };
    ExpectSamePicture(rle8, twin);

    BitmapLayout rle4 = Small(6, 4, 4, 16);
    rle4.compression = 2;
    // The same picture in half bytes: 0x12, 0x30 holds the literal 1 2 3, and its last half is not
    // used. Two bytes are even already, so no padding follows, unlike in the 8-bit stream.
    rle4.pixelData = std::vector<std::uint8_t>{2, 0x55, 0, 2, 2, 1, 2, 0x66, 0, 0, 0, 3, 0x12, 0x30, 0, 1};
    BitmapLayout twin4 = rle4;
    twin4.compression = 0;
    twin4.pixelData = PackedRows(6, 4, 4, [rows](int x, int y) { return rows[y][x]; });
    ExpectSamePicture(rle4, twin4);
}

TEST(QuestionableBmp, RunLengthBitmapsImport)
{
    for (const std::uint32_t compression : {1u, 2u}) {
        SCOPED_TRACE(compression);
        BitmapLayout s = Small(8, 2, compression == 1 ? 8 : 4, 16);
        s.compression = compression;
        // The stream is valid in both codings: a run of 8 fills the first row, two runs of 4 the
        // second. Only the size is checked, as the values mean different pixels in each.
        s.pixelData = std::vector<std::uint8_t>{8, 0x21, 0, 0, 4, 0x33, 4, 0x44, 0, 1};
        test::TempDir dir;
        test::WriteBmp(dir.file("rle.bmp"), s);
        TBitmapStuff slot;
        // Starts out false, so the check further down proves that ReadBitmap set it.
        bool importable = false;
        // The 4-bit file is refused for its colours, not for its compression, which shows which of
        // the two reasons goes first.
        EXPECT_EQ(ReadBitmap(dir.file("rle.bmp"), slot, &importable),
                  dir.file("rle.bmp") + " " +
                      (compression == 1 ? "is a compressed bitmap. Only uncompressed bitmaps can be used"
                                        : "is a 16-color bitmap. Only 256-color bitmaps can be used."));
        // The slots refuse the file, but the flag says that the import can take it; for the bad
        // kinds below it must be false.
        EXPECT_TRUE(importable);
        const IndexedPicture p = ImportPictureFile(dir.file("rle.bmp"), ImportOptions{});
        EXPECT_EQ(p.width, 8);
        EXPECT_EQ(p.height, 2);
    }
}

// Bad kinds: the slots' reader (behind info, tile, center, reduce and
// merge) and the import give one reason, word for word.
struct BadKind {
    const char* name;
    std::function<std::vector<std::uint8_t>()> bytes;
    const char* reason;  // after the name and a blank
};

std::vector<std::uint8_t> Built(const BitmapLayout& s) { return test::BuildBmp(s); }

const BadKind kBadKinds[] = {
    {"header cut short",
     [] {
         auto s = Small(4, 4, 8, 0);
         // The two headers need 14 + 40 bytes, so the file stops inside the second one.
         s.truncateTo = 30;
         return Built(s);
     },
     "is not a bitmap file."},
    {"unknown header size",
     [] {
         auto s = Small(4, 4, 8, 0);
         s.infoSize = 41;
         return Built(s);
     },
     "has an information header of 41 bytes, which no bitmap format has."},
    {"bit count 3", [] { return Built(Small(4, 4, 3, 8)); }, "has 3 bits a pixel, which no bitmap format has."},
    {"RLE8 on 24 bits",
     [] {
         auto s = Small(4, 4, 24, 0);
         s.compression = 1;
         return Built(s);
     },
     "is 24-bit with compression 1, which no bitmap format has."},
    {"zero width",
     [] {
         auto s = Small(0, 4, 8, 0);
         return Built(s);
     },
     "is 0x4 pixels. Only bitmaps with a positive width and height can be used."},
    {"colour table cut short",
     [] {
         auto s = Small(4, 4, 4, 16);
         // The table should take 16 * 4 = 64 bytes and has 30, so the file ends before any pixel
         // could be read.
         s.truncateTo = 54 + 30;
         return Built(s);
     },
     ""},
    {"24 bits cut short",
     [] {
         auto s = Small(9, 9, 24, 0);
         s.paletteEntries = 0;
         s.pixelData = DirectRows(9, 9, 3, [](int, int) { return 1u; });
         // A row is 27 bytes padded to 28, and nine rows need 252. With 200 the file ends in the
         // eighth row.
         s.truncateTo = 54 + 200;
         return Built(s);
     },
     "is truncated: the file ends before its pixels do."},
    {"4 bits cut short",
     [] {
         auto s = Small(9, 9, 4, 16);
         s.pixelData = PackedRows(9, 9, 4, [](int, int) { return 1; });
         // Headers and table are whole; of the 72 bytes of pixels, nine rows of 8, only 10 are
         // there.
         s.truncateTo = 54 + 64 + 10;
         return Built(s);
     },
     "is truncated: the file ends before its pixels do."},
    {"RLE8 cut short",
     [] {
         auto s = Small(8, 4, 8, 0);
         s.compression = 1;
         // The first row is complete, then the last byte is a run's length with no value after it.
         s.pixelData = std::vector<std::uint8_t>{8, 1, 0, 0, 3};
         return Built(s);
     },
     "is truncated: the file ends before its pixels do."},
    {"RLE4 cut in an absolute run",
     [] {
         auto s = Small(8, 4, 4, 16);
         s.compression = 2;
         // Eight literal pixels need four bytes, and only one follows.
         s.pixelData = std::vector<std::uint8_t>{0, 8, 0x12};
         return Built(s);
     },
     "is truncated: the file ends before its pixels do."},
    {"RLE stored top row first",
     [] {
         auto s = Small(8, 4, 8, 0);
         s.height = -4;
         s.compression = 1;
         // Just the end-of-bitmap code, which is valid by itself, so the negative height is the
         // only thing to refuse.
         s.pixelData = std::vector<std::uint8_t>{0, 1};
         return Built(s);
     },
     "is run-length compressed and stored top row first, which no bitmap can be."},
    {"masks of scattered bits",
     [] {
         auto s = Small(4, 4, 16, 0);
         s.paletteEntries = 0;
         s.compression = 3;
         // The bits of 0xF00F lie in two groups with a gap between, while a mask has to be one
         // unbroken run.
         s.masks = {0xF00F, 0x0FF0, 0};
         s.pixelData = DirectRows(4, 4, 2, [](int, int) { return 1u; });
         return Built(s);
     },
     "has colour masks that no bitmap can have."},
    {"pixels inside the headers",
     [] {
         auto b = Built(Small(4, 4, 8, 0));
         // Bytes 10 to 13 hold the offset of the pixels, lowest byte first. All four are set, so
         // that it reads exactly 20, short of the 54 bytes of headers.
         b[10] = 20;
         b[11] = b[12] = b[13] = 0;
         return b;
     },
     "says its pixels begin at byte 20, inside its headers."},
    {"JPEG inside",
     [] {
         auto s = Small(4, 4, 0, 0);
         s.compression = 4;
         return Built(s);
     },
     "is a compressed bitmap. Only uncompressed bitmaps can be used"},
    {"OS/2 Huffman",
     [] {
         auto s = Small(4, 4, 1, 2);
         // The header's size decides what compression 3 means: bit fields after a 40-byte header,
         // Huffman coding with this 64-byte one.
         s.infoSize = 64;
         s.compression = 3;
         return Built(s);
     },
     "is an OS/2 bitmap compressed with Huffman coding or RLE24, which cannot be read."},
};

void PrintTo(const BadKind& kind, std::ostream* out) { *out << kind.name; }

class BadBmp : public testing::TestWithParam<BadKind> {};

TEST_P(BadBmp, TheSlotsAndTheImportGiveOneReason)
{
    test::TempDir dir;
    const std::string path = dir.file("bad.bmp");
    test::WriteBytes(path, GetParam().bytes());
    // The usual message puts the name first and the reason after it; the one for a file that
    // cannot be opened ends with the name.
    const std::string expected = std::string(GetParam().reason).empty() ? "Unable to open file " + ShownName(path)
                                                                        : ShownName(path) + " " + GetParam().reason;
    TBitmapStuff slot;
    // Starts out true, so the check below proves that the refusal cleared it.
    bool importable = true;
    EXPECT_EQ(ReadBitmap(path, slot, &importable), expected);
    EXPECT_FALSE(importable);
    EXPECT_FALSE(SlotsTakeBitmap(path));
    try {
        ImportPictureFile(path, ImportOptions{});
        // Reached only when nothing was thrown. An exception of another type is not caught here
        // and fails the test as well.
        ADD_FAILURE() << "imported";
    } catch (const ImportRefused& e) {
        EXPECT_EQ(e.what(), expected);
    }
}

// The slots take a 256-colour bitmap on its headers alone and read its
// pixels only when an operation needs them (where a short file is that
// operation's read error); the import, reading every pixel at once, refuses
// it up front.
TEST(BadBmp, AShort256ColourBitmapIsTakenByTheSlotsAndRefusedByTheImport)
{
    test::TempDir dir;
    const std::string path = dir.file("short.bmp");
    auto s = Small(9, 9, 8, 0);
    // Headers, a table of 256 * 4 bytes, then four rows of 9 pixels padded to 12 and 3 bytes of
    // the fifth, out of nine rows.
    s.truncateTo = 54 + 1024 + 4 * 12 + 3;
    test::WriteBytes(path, Built(s));
    TBitmapStuff slot;
    // No value means no reason to refuse: the slot has taken the file.
    EXPECT_EQ(ReadBitmap(path, slot), std::nullopt);
    EXPECT_TRUE(SlotsTakeBitmap(path));
    try {
        ImportPictureFile(path, ImportOptions{});
        ADD_FAILURE() << "imported";
    } catch (const ImportRefused& e) {
        EXPECT_EQ(e.what(), ShownName(path) + " is truncated: the file ends before its pixels do.");
    }
}

// The prefix Kinds can serve again, because the full test name also holds the suite's name.
INSTANTIATE_TEST_SUITE_P(Kinds, BadBmp, testing::ValuesIn(kBadKinds), [](const testing::TestParamInfo<BadKind>& kind) {
    std::string name;
    for (const char c : std::string(kind.param.name))
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
});

}  // namespace
}  // namespace glimmerly
