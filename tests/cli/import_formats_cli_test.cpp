// SPDX-License-Identifier: GPL-3.0-or-later
// glimmerly-cli import on real files: PNG, JPEG, GIF with transparency and
// 32-bit BMP each come out as a plain 8-bit bitmap of at most N colours that
// our reader takes and Pillow reads alike; bitmaps Choose refuses (other
// depths, OS/2 headers, top-down rows) come in too.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <sstream>

#include "fixtures/bmp_builder.h"
#include "fixtures/run_command.h"
#include "import/fit_to_logo.h"
#include "fixtures/pictures.h"
#include "slots/bitmap_stuff.h"

namespace glimmerly {
namespace {

using test::IndexedFile;

// One way of feeding a picture to import: picture makes the source, write encodes it under the
// name in file, and options go on the command line. colors is the upper limit for distinct colours
// in the result. A minPsnr of 0 also serves as the mark of a fitted case, so an entry with --fit
// must have 0 and one without it must not, or the test checks the wrong properties.
struct FormatCase {
    const char* name;
    const char* file;
    std::function<RgbaPicture()> picture;
    std::function<void(const std::string&, const RgbaPicture&)> write;
    std::vector<std::string> options;
    int colors;
    double minPsnr;  // against the source picture; 0 when fitted
};

// Wraps the Pillow writer because the write member returns nothing and would drop a failure.
// ASSERT_TRUE leaves this function only; the test itself carries on to the import.
void WriteGif(const std::string& path, const RgbaPicture& p) { ASSERT_TRUE(test::WriteGifWithPillow(path, p)); }

const std::vector<FormatCase>& FormatCases()
{
    // Quality is measured against the source picture and not the encoded file, so the JPEG limit
    // has to leave room for what JPEG loses as well. The unfitted widths 333, 321, 150 and 255 are
    // not multiples of four, so the 8-bit rows need padding: 333 pixels take 336 bytes.
    static const std::vector<FormatCase> cases = {
        {"gradient PNG fitted",
         "grad.png",
         [] { return test::GradientPicture(400, 300); },
         test::WritePng,
         {"--fit"},
         256,
         0},
        {"gradient PNG, odd width",
         "grad.png",
         [] { return test::GradientPicture(333, 201); },
         test::WritePng,
         {"--no-dither"},
         256,
         34},
        {"photo JPEG fitted",
         "photo.jpg",
         [] { return test::PhotoLikePicture(800, 600); },
         test::WriteJpeg,
         {"--fit", "--colors", "56"},
         56,
         0},
        {"photo JPEG",
         "photo.jpg",
         [] { return test::PhotoLikePicture(321, 240); },
         test::WriteJpeg,
         {"--colors", "128"},
         128,
         28},
        {"GIF with transparency fitted",
         "disc.gif",
         [] { return test::DiscOnClearPicture(300, 300); },
         WriteGif,
         {"--fit", "--colors", "100"},
         100,
         0},
        {"GIF with transparency",
         "disc.gif",
         [] { return test::DiscOnClearPicture(150, 101); },
         WriteGif,
         {"--dither"},
         256,
         30},
        {"32-bit BMP fitted",
         "rgba.bmp",
         [] { return test::DiscOnClearPicture(640, 400); },
         test::WriteBmp32,
         {"--fit", "--colors", "2"},
         2,
         0},
        {"32-bit BMP", "rgba.bmp", [] { return test::PhotoLikePicture(255, 255); }, test::WriteBmp32, {}, 256, 30},
    };
    return cases;
}

TEST(ImportFormats, EachBecomesAPlainBitmapThatOurReaderAndPillowTake)
{
    // Skipped and not failed, because Pillow is a tool of the test and not something the program
    // depends on.
    if (!test::HavePillow())
        GTEST_SKIP() << "Pillow (/usr/bin/python3 with python3-pil) is needed to make the GIF and to read the results";
    for (const FormatCase& c : FormatCases()) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        const RgbaPicture source = c.picture();
        const std::string in = dir.file(c.file);
        const std::string out = dir.file("OUT.BMP");
        c.write(in, source);
        std::vector<std::string> argv = {test::CliPath(), "import", in, out};
        argv.insert(argv.end(), c.options.begin(), c.options.end());
        const auto r = test::RunCommand(argv);
        ASSERT_EQ(r.exitCode, 0) << r.err;

        const bool fitted = c.minPsnr == 0;
        // The program's own reader takes the file first. ReadBitmap gives a false value on
        // success, hence ASSERT_FALSE.
        TBitmapStuff slot;
        ASSERT_FALSE(ReadBitmap(out, slot));
        if (fitted) {
            ASSERT_EQ(slot.Status, stFullSize);
            // CountColors has to run before ColorsPresent is read.
            CountColors(slot);
            EXPECT_LE(slot.ColorsPresent, c.colors);
            EXPECT_EQ(test::ReadBytes(out).size(), kFinishedFileSize);
        } else {
            // Without --fit the picture keeps its size. The height must be positive too, so the
            // rows are stored bottom row first.
            EXPECT_EQ(slot.InfoHeader.biWidth, source.width);
            EXPECT_EQ(slot.InfoHeader.biHeight, source.height);
        }

        const IndexedFile ours = test::ReadIndexedFile(out);
        EXPECT_EQ(ours.infoSize, 40u);
        EXPECT_EQ(ours.compression, 0u);
        // The palette has 256 entries whatever --colors says. The limit therefore has to be
        // checked on the distinct indices the pixels use, not on the palette's length.
        EXPECT_EQ(ours.palette.size(), 256u);
        EXPECT_LE(std::set<int>(ours.indices.begin(), ours.indices.end()).size(), static_cast<std::size_t>(c.colors));
        // A fitted picture is scaled and may have a border, so it cannot be compared with the
        // source pixel by pixel.
        if (!fitted) {
            EXPECT_GE(test::Psnr(source, ours), c.minPsnr);
        }

        // Pillow is a second, independent reader: if both readers find the same indices and
        // colours, the file does not depend on a quirk of the first.
        auto pillow = test::ReadWithPillow(out);
        ASSERT_TRUE(pillow) << "Pillow did not read " << out << " as a palette picture";
        EXPECT_EQ(pillow->width, ours.width);
        EXPECT_EQ(pillow->height, ours.height);
        EXPECT_EQ(pillow->indices, ours.indices);
        // Pillow may report more entries than the file's reader does. The size is asserted first
        // so that the resize can only shorten the palette and not pad it with made-up entries.
        ASSERT_GE(pillow->palette.size(), ours.palette.size());
        pillow->palette.resize(ours.palette.size());
        EXPECT_EQ(pillow->palette, ours.palette);
    }
}

TEST(ImportFormats, TransparentRegionTakesTheLowerLeftColour)
{
    if (!test::HavePillow())
        GTEST_SKIP() << "Pillow is needed to make the GIF";
    test::TempDir dir;
    const RgbaPicture disc = test::DiscOnClearPicture(160, 120);
    const std::string in = dir.file("disc.gif");
    test::WriteGifWithPillow(in, disc);
    // Both ways are tested because fitting adds a border, which has to share the index of the
    // clear region.
    for (const bool fit : {false, true}) {
        SCOPED_TRACE(fit ? "fitted" : "as it is");
        const std::string out = dir.file(fit ? "FIT.BMP" : "PLAIN.BMP");
        std::vector<std::string> argv = {test::CliPath(), "import", in, out, "--colors", "40"};
        if (fit)
            argv.push_back("--fit");
        const auto r = test::RunCommand(argv);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        // Rows are stored from the bottom up, so the first pixel in the file is the lower-left
        // one. In this picture that corner is transparent, and its index stands for the whole
        // clear region.
        const std::uint8_t clear = FirstPixelIndex(out);
        const IndexedFile f = test::ReadIndexedFile(out);
        if (!fit) {
            // The comparison works in both directions: pixels with alpha below 128 must have the
            // clear index, and the others must not, even where their colour is similar. A disc
            // pixel sharing the index would turn into a hole once that index is made transparent.
            for (std::int32_t y = 0; y < disc.height; ++y)
                for (std::int32_t x = 0; x < disc.width; ++x)
                    ASSERT_EQ(f.indices[static_cast<std::size_t>(y * f.width + x)] == clear,
                              disc.view().pixel(x, y)[3] < 128)
                        << x << "," << y;
        } else {
            // On a 640x400 screen 160x120 grows to about 533x400, which is some 267 logo pixels of
            // double width, so a band remains on either side. The points tested are the four
            // corners and one just left of the picture at half height.
            const LogoFit where = FitToLogo(disc.width, disc.height);
            for (const auto& [x, y] : {std::pair{0, 0}, {319, 0}, {0, 399}, {319, 399}, {where.left - 1, 200}})
                EXPECT_EQ(f.indices[static_cast<std::size_t>(y * f.width + x)], clear) << x << "," << y;
            // The centre of the 320x400 logo lies in the disc; without this check a completely
            // clear result would pass.
            EXPECT_NE(f.indices[200 * 320 + 160], clear);
        }
    }
}

// A picture of the eight corners of the colour cube in uneven blocks, so that
// a flipped or shifted row shows; every depth can hold it exactly.
RgbaPicture CubeCorners(bool blackAndWhite)
{
    // 45 pixels fill neither whole bytes at 1 or 4 bits nor whole four-byte rows, so a mistake in
    // row length shows at these depths.
    RgbaPicture p;
    p.width = 45;
    p.height = 31;
    for (std::int32_t y = 0; y < p.height; ++y)
        for (std::int32_t x = 0; x < p.width; ++x) {
            // Blocks are 7 wide and 5 high, and the diagonal breaks the symmetry. At x = 8, y = 5
            // the sum is 1 + 3 + 1 = 5, whose bits 1 and 4 give red and blue, so the pixel is
            // magenta.
            int corner = (x / 7 + y / 5 * 3 + (x > y ? 1 : 0)) % 8;
            // Even corners become 0, black, and odd ones 7, white; the 5 of the example turns
            // white.
            if (blackAndWhite)
                corner = corner % 2 == 0 ? 0 : 7;
            p.rgba.insert(p.rgba.end(), {std::uint8_t(corner & 1 ? 255 : 0), std::uint8_t(corner & 2 ? 255 : 0),
                                         std::uint8_t(corner & 4 ? 255 : 0), 255});
        }
    return p;
}

TEST(ImportFormats, BitmapsChooseRefusesComeInExactly)
{
    if (!test::HaveMagick())
        GTEST_SKIP() << "ImageMagick's convert is needed to write the bitmap variants";
    // The arguments choose the depth, and the prefix tells convert which kind of BMP header to
    // write.
    struct Variant {
        const char* name;
        bool blackAndWhite;
        std::vector<std::string> convert;  // arguments between the PNG and the output
        const char* prefix;
    };
    const Variant variants[] = {
        {"OS/2 8-bit", false, {"-type", "palette"}, "bmp2:"},
        {"OS/2 24-bit", false, {"-type", "truecolor"}, "bmp2:"},
        {"4-bit", false, {"-type", "palette", "-colors", "8"}, "bmp3:"},
        {"1-bit", true, {"-type", "palette", "-colors", "2", "-depth", "1"}, "bmp3:"},
        {"16-bit 5-6-5", false, {"-define", "bmp:subtype=RGB565"}, "bmp:"},
        {"24-bit", false, {"-type", "truecolor"}, "bmp3:"},
        {"32-bit with a 124-byte header", false, {"-type", "truecolormatte"}, "bmp:"},
    };
    for (const Variant& v : variants) {
        SCOPED_TRACE(v.name);
        test::TempDir dir;
        const RgbaPicture source = CubeCorners(v.blackAndWhite);
        // PNG loses nothing, so any difference at the end comes from convert or from the import.
        test::WritePng(dir.file("src.png"), source);
        std::vector<std::string> argv = {"/usr/bin/convert", dir.file("src.png")};
        argv.insert(argv.end(), v.convert.begin(), v.convert.end());
        argv.push_back(std::string(v.prefix) + dir.file("in.bmp"));
        ASSERT_EQ(test::RunCommand(argv).exitCode, 0);
        // With at most eight colours each can have its own palette entry, and dithering is off so
        // that no pixel is altered by its neighbours.
        const auto r =
            test::RunCommand({test::CliPath(), "import", dir.file("in.bmp"), dir.file("OUT.BMP"), "--no-dither"});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        // Identical pictures have no finite PSNR, so the test counts on Psnr returning 99.0 for
        // them. It asks for equality because a single changed pixel should fail.
        EXPECT_EQ(test::Psnr(source, test::ReadIndexedFile(dir.file("OUT.BMP"))), 99.0);
    }
}

// Layouts the bitmap builder states exactly: rows stored top row first,
// and GIMP's 124-byte header on an 8-bit bitmap.
TEST(ImportFormats, TopDownRowsAndLongHeadersComeInExactly)
{
    // Both layouts start out the same; the name decides below which one gets the negative height
    // and which one the long header.
    for (const auto& [name, spec] : {std::pair<const char*, test::BitmapLayout>{"top-down rows", {}},
                                     std::pair<const char*, test::BitmapLayout>{"124-byte header", {}}}) {
        SCOPED_TRACE(name);
        test::BitmapLayout s = spec;
        s.width = 37;
        // A negative height is how a BMP says that its top row is stored first.
        s.height = std::string(name) == "top-down rows" ? -19 : 19;
        s.infoSize = std::string(name) == "top-down rows" ? 40 : 124;
        // The indices run from 0 to 49, and neighbouring rows differ by 5, so a flip or a shift by
        // one row is noticed.
        s.pixel = [](int x, int y) { return static_cast<std::uint8_t>((x * 3 + y * 5) % 50); };
        test::TempDir dir;
        test::WriteBmp(dir.file("in.bmp"), s);
        const auto r =
            test::RunCommand({test::CliPath(), "import", dir.file("in.bmp"), dir.file("OUT.BMP"), "--no-dither"});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        const IndexedFile f = test::ReadIndexedFile(dir.file("OUT.BMP"));
        for (std::int32_t y = 0; y < 19; ++y)
            for (std::int32_t x = 0; x < 37; ++x) {
                // Translates a row of the picture into a row of the file. Top-down rows keep their
                // number; otherwise the picture's row 0 is stored row 18, the last of nineteen.
                const int stored = s.height < 0 ? y : 18 - y;
                const RgbQuad want = s.color(s.pixel(x, stored));
                ASSERT_EQ(f.color(x, y), (std::array<std::uint8_t, 3>{want.rgbRed, want.rgbGreen, want.rgbBlue}))
                    << x << "," << y;
            }
    }
}

// A photo fitted in front of a generated background, as the window merges
// them: the static page's lower-left entry is made transparent, and that is
// the border's entry alone, so the picture shows the same at every tick.
TEST(ImportFormats, FittedPhotoInFrontOfABackgroundHasNoHoles)
{
    if (!test::HavePillow())
        GTEST_SKIP() << "Pillow (/usr/bin/python3 with python3-pil) reads the frames";
    test::TempDir dir;
    test::WritePng(dir.file("photo.png"), test::PhotoLikePicture(800, 600));
    const std::string cli = test::CliPath();
    // The order matters, since each step reads what earlier ones wrote: the background and the
    // fitted photo, then their merge, then two frames of the result. The colour limits add up to
    // 36 + 219 = 255, which stays within one palette of 256 entries.
    const std::vector<std::vector<std::string>> steps = {
        {cli, "generate", dir.file("anim.bmp"), "--colors", "36"},
        {cli, "import", dir.file("photo.png"), dir.file("STILL.BMP"), "--fit", "--colors", "219"},
        {cli, "merge", dir.file("anim.bmp"), dir.file("LOGO.SYS"), "--static", dir.file("STILL.BMP"), "--front",
         "static"},
        {cli, "frame", dir.file("LOGO.SYS"), "0", dir.file("f0.png")},
        {cli, "frame", dir.file("LOGO.SYS"), "7", dir.file("f7.png")},
    };
    // Stops at the first failing step, whose command name is printed, since the later ones would
    // fail for want of its output.
    for (const auto& argv : steps) {
        const auto r = test::RunCommand(argv);
        ASSERT_EQ(r.exitCode, 0) << argv[1] << ": " << r.err;
    }
    // The same calculation as the import's default fit tells where the photo stands. The script
    // doubles left and width for the frames, counts the pixels that differ between them inside
    // that rectangle, and takes the rest of the 640x400 as outside.
    const LogoFit fit = FitToLogo(800, 600);
    // The frames are 640x400: each logo pixel shown twice as wide.
    const std::string script =
        "import sys\nfrom PIL import Image\n"
        "a = Image.open(sys.argv[1]).convert('RGB'); b = Image.open(sys.argv[2]).convert('RGB')\n"
        "l, t, w, h = map(int, sys.argv[3:7])\n"
        "inside = sum(a.getpixel((x, y)) != b.getpixel((x, y)) for y in range(t, t + h) for x in range(2 * l, 2 * (l + "
        "w)))\n"
        "outside = sum(a.getpixel((x, y)) != b.getpixel((x, y)) for y in range(400) for x in range(640)) - inside\n"
        "print(inside, outside)\n";
    // With -c, sys.argv[0] is "-c" itself, so the frames are arguments 1 and 2 and the rectangle
    // is 3 to 6, in the order left, top, width, height.
    const auto r = test::RunCommand({"/usr/bin/python3", "-c", script, dir.file("f0.png"), dir.file("f7.png"),
                                     std::to_string(fit.left), std::to_string(fit.top), std::to_string(fit.width),
                                     std::to_string(fit.height)});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // The starting value -1 satisfies neither check below, so a script that printed nothing cannot
    // pass.
    long inside = -1;
    long outside = -1;
    std::istringstream(r.out) >> inside >> outside;
    // A photo pixel that had the transparent index would let the moving background through and
    // could differ between ticks 0 and 7. The count outside must be large, because two equal
    // frames would make the zero here meaningless.
    EXPECT_EQ(inside, 0);
    EXPECT_GT(outside, 1000);  // the background moves around it
}

}  // namespace
}  // namespace glimmerly
