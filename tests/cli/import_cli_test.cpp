// SPDX-License-Identifier: GPL-3.0-or-later
// What glimmerly-cli import refuses: pictures that cannot be decoded (each
// with its message naming the file, exit 1, nothing written) and wrong
// command lines (exit 2).
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "fixtures/bmp_builder.h"
#include "fixtures/run_command.h"
#include "fixtures/pictures.h"

namespace glimmerly {
namespace {

// The signature and header chunk of a PNG of width x height, and nothing
// after: a decoder that looked past the header would fail differently.
std::vector<std::uint8_t> PngHeaderOnly(std::uint32_t width, std::uint32_t height)
{
    // After the eight signature bytes come the chunk's length, 13, and its type. The 13 bytes are
    // four each for width and height and five single-byte fields.
    std::vector<std::uint8_t> b = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    // PNG stores numbers with the high byte first: 100000 is 0x000186A0 and goes in as 00 01 86
    // A0.
    for (const std::uint32_t v : {width, height})
        for (int s = 24; s >= 0; s -= 8)
            b.push_back(static_cast<std::uint8_t>(v >> s));
    // The first five bytes finish the chunk's data: bit depth, colour type, compression, filter
    // and interlace. The last four take the place of the CRC.
    b.insert(b.end(), {8, 2, 0, 0, 0, 0, 0, 0, 0});  // 8-bit RGB; the CRC is not looked at
    return b;
}

// Half of a properly encoded file keeps a valid header, so the picture is recognised and its size
// accepted, and the failure comes from the pixel data. The directory goes away on return; the
// caller gets the bytes alone.
std::vector<std::uint8_t> TruncatedPng()
{
    test::TempDir dir;
    test::WritePng(dir.file("full.png"), test::PhotoLikePicture(200, 100));
    auto b = test::ReadBytes(dir.file("full.png"));
    b.resize(b.size() / 2);
    return b;
}

// The bytes come from a function, so an input is built when its own case runs, under that case's
// trace. The message starts with a space because it is joined directly to the file's path.
struct Refusal {
    const char* name;
    const char* file;
    std::function<std::vector<std::uint8_t>()> bytes;
    const char* message;  // after the file's path
};

TEST(ImportRefusals, EachPictureIsRefusedWithItsMessageAndNothingIsWritten)
{
    const Refusal cases[] = {
        {"zero-byte file", "empty.png", [] { return std::vector<std::uint8_t>{}; }, " is empty."},
        {"truncated PNG", "cut.png", TruncatedPng, " is truncated or damaged: its pixels cannot be decoded"},
        {"100000-pixel-wide PNG header", "wide.png", [] { return PngHeaderOnly(100000, 16); },
         " is 100000x16 pixels; pictures of more than 16384 pixels a side cannot be imported."},
        {"100000-pixel-high BMP header", "high.bmp",
         [] {
             // The file is cut to 200 bytes although its height promises 100000 rows, so it is
             // both too high and truncated. The expected message is the one about size, which
             // means that the limit has to be checked from the header before pixels are read.
             test::BitmapLayout s;
             s.width = 16;
             s.height = 100000;
             s.bitCount = 24;
             s.clrUsed = 1;
             s.truncateTo = 200;
             return test::BuildBmp(s);
         },
         " is 16x100000 pixels; pictures of more than 16384 pixels a side cannot be imported."},
        {"truncated 32-bit BMP", "cut.bmp",
         [] {
             // The pixels take 64 * 64 * 4 = 16384 bytes; dropping 1000 leaves the headers whole
             // and the rows incomplete.
             test::TempDir dir;
             test::WriteBmp32(dir.file("full.bmp"), test::PhotoLikePicture(64, 64));
             auto b = test::ReadBytes(dir.file("full.bmp"));
             b.resize(b.size() - 1000);
             return b;
         },
         " is truncated: the file ends before its pixels do."},
        {"run-length stream cut short", "rle.bmp",
         [] {
             test::BitmapLayout s;
             s.width = 16;
             s.height = 16;
             s.compression = 1;
             // In RLE8 the pair 16, 3 is a run of sixteen pixels of index 3, and 0, 0 ends the
             // row. Fourteen of the sixteen rows and the closing 0, 1 are absent.
             s.pixelData = std::vector<std::uint8_t>{16, 3, 0, 0, 16, 4};  // two rows of sixteen, then nothing
             return test::BuildBmp(s);
         },
         " is truncated: the file ends before its pixels do."},
        {"text file", "notes.png", [] { return std::vector<std::uint8_t>(300, 'x'); },
         " is not a picture that can be imported (PNG, JPEG, GIF, WebP, BMP, TGA, PSD, PNM)."},
    };
    for (const Refusal& c : cases) {
        SCOPED_TRACE(c.name);
        // A new directory for each case lets the last check demand that the input is the only file
        // there, which rules out a partial OUT.BMP and a leftover temporary file alike.
        test::TempDir dir;
        const std::string in = dir.file(c.file);
        test::WriteBytes(in, c.bytes());
        const auto r = test::RunCommand({test::CliPath(), "import", in, dir.file("OUT.BMP"), "--fit"});
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_NE(r.err.find("glimmerly-cli: " + in + c.message), std::string::npos) << r.err;
        EXPECT_EQ(test::FilesIn(dir.path()), std::vector<std::string>{c.file});
    }
}

// A damaged bitmap gets one reason from every command that reads it.
TEST(ImportRefusals, InfoTileAndImportGiveADamagedBitmapOneReason)
{
    // Each damage function changes a 16x16 layout that is otherwise left at the builder's
    // defaults, so the reason reported can be traced to the fields it sets.
    const struct {
        const char* what;
        std::function<void(test::BitmapLayout&)> damage;
        const char* reason;
    } kinds[] = {
        {"RLE8 cut short",
         [](test::BitmapLayout& s) {
             s.compression = 1;
             // One full run, then half of a pair: the stream ends between a count and its value.
             s.pixelData = std::vector<std::uint8_t>{16, 1, 0};
         },
         " is truncated: the file ends before its pixels do."},
        {"24 bits cut short",
         [](test::BitmapLayout& s) {
             s.bitCount = 24;
             s.paletteEntries = 0;
             // Sixteen rows of 16 * 3 = 48 bytes need 768 bytes, far more than the 200 kept.
             s.truncateTo = 200;
         },
         " is truncated: the file ends before its pixels do."},
        {"bit count 5", [](test::BitmapLayout& s) { s.bitCount = 5; },
         " has 5 bits a pixel, which no bitmap format has."},
        {"scattered masks",
         [](test::BitmapLayout& s) {
             s.bitCount = 16;
             s.paletteEntries = 0;
             // Compression 3 is the value that makes the masks count. 0x8001 has bits 15 and 0 set
             // with a gap between them, while a channel's bits have to be adjacent.
             s.compression = 3;
             s.masks = {0x8001, 0x7FFE, 0};
         },
         " has colour masks that no bitmap can have."},
    };
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.what);
        test::TempDir dir;
        test::BitmapLayout spec;
        spec.width = 16;
        spec.height = 16;
        // The damage is applied after the size is set, so that a kind could override the size too.
        k.damage(spec);
        const std::string in = dir.file("bad.bmp");
        test::WriteBmp(in, spec);
        // The texts are compared whole, with the line end, so an additional line of output fails
        // the test. The info command prints path and reason alone; tile and import put the
        // program's name in front.
        const std::string reason = in + k.reason + "\n";
        const auto info = test::RunCommand({test::CliPath(), "info", in});
        EXPECT_EQ(info.exitCode, 1);
        EXPECT_EQ(info.err, reason);
        for (const char* command : {"tile", "import"}) {
            const auto r = test::RunCommand({test::CliPath(), command, in, dir.file("OUT.BMP")});
            EXPECT_EQ(r.exitCode, 1) << command;
            EXPECT_EQ(r.err, "glimmerly-cli: " + reason) << command;
        }
        // Checked once after all three commands, since none of them may leave a file.
        EXPECT_EQ(test::FilesIn(dir.path()), std::vector<std::string>{"bad.bmp"});
    }
}

TEST(ImportRefusals, ARefusedPictureLeavesAnExistingTargetAsItWas)
{
    test::TempDir dir;
    test::WriteBytes(dir.file("cut.png"), TruncatedPng());
    const std::vector<std::uint8_t> old = {'o', 'l', 'd'};
    test::WriteBytes(dir.file("OUT.BMP"), old);
    // The picture fails while its pixels are decoded, so the target must not be opened for writing
    // before decoding has succeeded.
    EXPECT_EQ(test::RunCommand({test::CliPath(), "import", dir.file("cut.png"), dir.file("OUT.BMP")}).exitCode, 1);
    EXPECT_EQ(test::ReadBytes(dir.file("OUT.BMP")), old);
    auto files = test::FilesIn(dir.path());
    // Sorting makes the comparison independent of the order in which the directory is listed.
    // Capitals sort before small letters, so OUT.BMP comes first.
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"OUT.BMP", "cut.png"}));
}

TEST(ImportRefusals, OutputNameAndSourceAreChecked)
{
    test::TempDir dir;
    test::WritePng(dir.file("a.png"), test::GradientPicture(8, 8));
    // A wrong extension ends with 1, like a file error, and not with the 2 of a usage error.
    const auto wrongExtension = test::RunCommand({test::CliPath(), "import", dir.file("a.png"), dir.file("b.png")});
    EXPECT_EQ(wrongExtension.exitCode, 1);
    EXPECT_NE(wrongExtension.err.find("Extension must be .BMP"), std::string::npos);

    // A bitmap imported onto itself would be lost; the picture is never changed.
    test::BitmapLayout s;
    s.bitCount = 24;
    s.clrUsed = 1;
    s.width = 8;
    s.height = 8;
    test::WriteBmp(dir.file("self.bmp"), s);
    const auto before = test::ReadBytes(dir.file("self.bmp"));
    // The extra "/./" spells the same file differently, so comparing the two paths as text would
    // not notice that source and target are one.
    const auto self = test::RunCommand({test::CliPath(), "import", dir.file("self.bmp"), dir.path() + "/./self.bmp"});
    EXPECT_EQ(self.exitCode, 1);
    EXPECT_NE(self.err.find("is the picture being imported"), std::string::npos) << self.err;
    EXPECT_EQ(test::ReadBytes(dir.file("self.bmp")), before);
}

TEST(ImportRefusals, WrongCommandLinesAreUsageErrors)
{
    test::TempDir dir;
    test::WritePng(dir.file("a.png"), test::GradientPicture(8, 8));
    const std::string in = dir.file("a.png");
    const std::string out = dir.file("OUT.BMP");
    // These are the arguments after "import". For --colors, 1 and 257 lie just outside the
    // accepted range, and the bare option lacks its value.
    const std::vector<std::vector<std::string>> lines = {
        {in},
        {in, out, "extra"},
        {in, out, "--colors", "1"},
        {in, out, "--colors", "257"},
        {in, out, "--colors", "many"},
        {in, out, "--colors"},
        {in, out, "--dither", "--no-dither"},
        {in, out, "--fill"},
    };
    for (const auto& line : lines) {
        std::vector<std::string> argv = {test::CliPath(), "import"};
        argv.insert(argv.end(), line.begin(), line.end());
        const auto r = test::RunCommand(argv);
        EXPECT_EQ(r.exitCode, 2) << line.back();
        EXPECT_NE(r.err.find("Try 'glimmerly-cli import --help'"), std::string::npos) << r.err;
    }
    // The lines share one directory, so a single look after the loop shows that none of them wrote
    // OUT.BMP.
    EXPECT_EQ(test::FilesIn(dir.path()), std::vector<std::string>{"a.png"});
    const auto help = test::RunCommand({test::CliPath(), "import", "--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("--no-dither"), std::string::npos);
}

}  // namespace
}  // namespace glimmerly
