// SPDX-License-Identifier: GPL-3.0-or-later
// glimmerly-cli info: the reader's statuses and messages as a script sees them.
#include <gtest/gtest.h>

#include "fixtures/bmp_builder.h"
#include "fixtures/run_command.h"
#include "fixtures/whole_picture.h"

namespace glimmerly {
namespace {

using test::BitmapLayout;
using test::RunCommand;

// Returns the text after "key: " on the line that starts with that key, up to the end of that
// line. The newline put in front of the prefix ties the match to a line start, so a key that also
// turns up inside another value, such as a path, is not taken for the field.
std::string field(const std::string& out, const std::string& key)
{
    const std::string prefix = key + ": ";
    // rfind gives the last such line when a key is printed more than once; the very first line has
    // no newline before it and is missed here.
    std::size_t pos = out.rfind("\n" + prefix);
    // Searching backwards from position 0 can match only at the start, so this asks whether the
    // output begins with the key. Otherwise the position moves past the newline: in "file:
    // x\nstatus: s\n" the key status is found at 7, pos becomes 8 and the value starts at 16.
    pos = out.rfind(prefix, 0) == 0 ? 0 : (pos == std::string::npos ? pos : pos + 1);
    // The marker keeps a key that was not printed apart from one printed with nothing after it.
    if (pos == std::string::npos)
        return "<missing>";
    // Without a final newline, end is npos and the length below comes out huge; substr cuts it at
    // the end of the text, so the last line still reads correctly.
    const auto end = out.find('\n', pos);
    return out.substr(pos + prefix.size(), end - pos - prefix.size());
}

TEST(InfoCommand, PrintsEveryFieldInOrder)
{
    test::TempDir dir;
    BitmapLayout spec;
    // The columns repeat the values 0, 1, 2, which gives the colors_present of 3 expected below.
    spec.pixel = [](int x, int) { return static_cast<std::uint8_t>(x % 3); };
    test::WriteBmp(dir.file("a.bmp"), spec);
    const auto r = RunCommand({test::CliPath(), "info", dir.file("a.bmp")});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // The whole output is compared, so a new, renamed or reordered field fails here. The sizes
    // hang together: 14 bytes of file header, 40 of info header and 256 * 4 of palette make 1078,
    // and 320 * 400 pixels add 128000 to reach 129078.
    EXPECT_EQ(r.out, "file: " + dir.file("a.bmp") +
                         "\nstatus: stFullSize\nwidth: 320\nheight: 400\nplanes: 1\nbit_count: 8\ncompression: 0\n"
                         "bf_size: 129078\nbf_off_bits: 1078\nbi_size_image: 128000\nbi_clr_used: 0\n"
                         "bi_clr_important: 0\ncolors_present: 3\n"
                         "adjustment: Size is perfect and will not be changed by Glimmerly.\n");
}

TEST(InfoCommand, StatusOrMessageForEachKindOfFile)
{
    // Each row changes one default layout and gives either a status or a message. The name counts
    // as well as the bytes: the unchanged layout is stFullSize as a.BMP and stStillLogo as a.SYS.
    const struct {
        const char* what;
        const char* name;
        std::function<void(BitmapLayout&)> change;
        const char* status;       // nullptr: refused
        const char* message;      // after the path and a blank; "" = unable to open
        bool importable = false;  // the way in through the import follows
    } cases[] = {
        {"bitmap", "a.BMP", [](BitmapLayout&) {}, "stFullSize", nullptr},
        {"still logo", "a.SYS", [](BitmapLayout&) {}, "stStillLogo", nullptr},
        {"100 colours", "a.SYS", [](BitmapLayout& s) { s.clrUsed = 100; }, "stFullSize", nullptr},
        {"animated logo", "a.SYS", [](BitmapLayout& s) { s.clrImportant = 5; }, "stAnimatedLogo", nullptr},
        {"2 planes", "a.BMP", [](BitmapLayout& s) { s.planes = 2; }, "stMustResize", nullptr},
        {"24 bits", "a.BMP",
         [](BitmapLayout& s) {
             // The message counts colours as a power of two of the bit depth: 24 bits give
             // 16777216, and the 4 bits of the next row give 16.
             s.bitCount = 24;
             s.width = 8;
             s.height = 8;
         },
         nullptr, "is a 16777216-color bitmap. Only 256-color bitmaps can be used.", true},
        {"4 bits", "a.BMP",
         [](BitmapLayout& s) {
             s.bitCount = 4;
             s.clrUsed = 16;
         },
         nullptr, "is a 16-color bitmap. Only 256-color bitmaps can be used.", true},
        {"OS/2", "a.BMP", [](BitmapLayout& s) { s.infoSize = 12; }, nullptr,
         " may be an OS/2-style bitmap file. Only Windows-style bitmaps can be used.", true},
        {"RLE8", "a.BMP", [](BitmapLayout& s) { s.compression = 1; }, nullptr,
         "is a compressed bitmap. Only uncompressed bitmaps can be used", true},
        {"10 bytes", "a.BMP", [](BitmapLayout& s) { s.truncateTo = 10; }, nullptr, "is not a bitmap file."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A folder and a layout of its own for each row, since the rows share file names and a
        // change must not carry over into the next one.
        test::TempDir dir;
        BitmapLayout spec;
        c.change(spec);
        const std::string path = dir.file(c.name);
        test::WriteBmp(path, spec);
        const auto r = RunCommand({test::CliPath(), "info", path});
        if (c.status) {
            EXPECT_EQ(r.exitCode, 0) << r.err;
            EXPECT_EQ(field(r.out, "status"), c.status);
            EXPECT_EQ(field(r.out, "colors_present"), std::string(c.status) == "stMustResize" ? "" : "256");
        } else {
            // A refused file prints nothing on standard output, so a script never sees half a list
            // of fields.
            EXPECT_EQ(r.exitCode, 1);
            EXPECT_EQ(r.out, "");
            const std::string pointer =
                c.importable ? "\nglimmerly-cli import reads it into a 256-color bitmap that can be used." : "";
            // The blank added here comes on top of the one that opens the OS/2 message, so that
            // line is expected with two blanks after the path.
            EXPECT_EQ(r.err, path + " " + c.message + pointer + "\n");
        }
    }
}

TEST(InfoCommand, MissingFileShortPixelsAndUsage)
{
    test::TempDir dir;
    auto r = RunCommand({test::CliPath(), "info", dir.file("none.bmp")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "Unable to open file " + dir.file("none.bmp") + "\n");

    BitmapLayout cut;
    // 2000 bytes reach past the 1078 of headers and palette, so the headers can be read and only
    // the pixels run short. The 10-byte file of the table above ends inside the file header and
    // gets another message.
    cut.truncateTo = 2000;
    test::WriteBmp(dir.file("cut.bmp"), cut);
    r = RunCommand({test::CliPath(), "info", dir.file("cut.bmp")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("Read beyond end of file"), std::string::npos) << r.err;

    // The first element spells out its type because the loop deduces the list's element type from
    // it; the bare braces after it could not supply one. The last entry runs the tool with no
    // arguments at all.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"info"}, {"info", "a", "b"}, {"info", "--bogus", "a"}, {"nosuchcommand"}, {}}) {
        std::vector<std::string> argv{test::CliPath()};
        argv.insert(argv.end(), args.begin(), args.end());
        // Status 2 marks a wrong command line, as against 1 for a file that was refused. back()
        // may not be called on the empty entry, hence the test before it.
        EXPECT_EQ(RunCommand(argv).exitCode, 2) << (args.empty() ? "" : args.back());
    }
    r = RunCommand({test::CliPath(), "--help"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_NE(r.out.find("info FILE"), std::string::npos);
    EXPECT_EQ(RunCommand({test::CliPath(), "info", "--help"}).exitCode, 0);
}

// Each argument reaches the tool as it was given, whatever it holds: on
// Windows every one goes through a single command line and is split again.
TEST(InfoCommand, ArgumentsArriveAsTheyWereGiven)
{
    test::TempDir dir;
    // None of these files exists, so the error message echoes the path, and comparing it whole
    // shows a lost quote, backslash, blank or UTF-8 byte.
    for (const std::string name :
         {"two words.bmp", " lead and trail ", "say \"cheese\".bmp", "back\\slash.bmp", "ends in one\\",
          "ends in two\\\\", "\\\"\\\\\"", "logo-\xc3\xa4\xc3\xb6\xe6\x97\xa5\xe6\x9c\xac.BMP"}) {
        SCOPED_TRACE(name);
        const std::string path = dir.file(name);
        const auto r = RunCommand({test::CliPath(), "info", path});
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.err, "Unable to open file " + path + "\n");
    }
    const auto empty = RunCommand({test::CliPath(), "info", ""});
    EXPECT_EQ(empty.exitCode, 1);
    EXPECT_EQ(empty.err, "Unable to open file \n");
}

// Bitmaps written by the tools people use today are read like our own.
TEST(InfoCommand, ReadsBitmapsFromPillowAndImageMagick)
{
    test::TempDir dir;
    const bool havePillow = test::HavePillow();
    const bool haveMagick = test::HaveMagick();
    if (!havePillow && !haveMagick)
        GTEST_SKIP() << "neither Pillow (/usr/bin/python3) nor ImageMagick (/usr/bin/convert) is installed";

    std::vector<std::string> made;
    if (havePillow) {
        // The picture is a grid of 8 by 8 blocks, each 40 by 50 pixels with its own index from 0
        // to 63: the pixel at x 100, y 120 gets 2 + 2 * 8 = 18.
        const std::string script = "import sys\nfrom PIL import Image\n"
                                   "im = Image.new('P', (320, 400))\n"
                                   "im.putpalette([v for i in range(256) for v in (i, 255 - i, i // 2)])\n"
                                   "im.putdata([(x // 40 + y // 50 * 8) for y in range(400) for x in range(320)])\n"
                                   "im.save(sys.argv[1])\n";
        const auto r = RunCommand({"/usr/bin/python3", "-c", script, dir.file("pillow.bmp")});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        made.push_back(dir.file("pillow.bmp"));
    }
    if (haveMagick) {
        // ImageMagick's default BMP output has the 124-byte header; BMP3 the 40-byte one.
        // Palette bitmaps come out RLE8-compressed unless told otherwise.
        for (const char* format : {"BMP", "BMP3"}) {
            const std::string out = dir.file(std::string("magick-") + format + ".bmp");
            // The fixed seed makes the random plasma the same on every run, and -colors 64 sets
            // the upper bound checked below.
            const auto r =
                RunCommand({"/usr/bin/convert", "-seed", "7", "-size", "320x400", "plasma:fractal", "-colors", "64",
                            "-type", "Palette", "-compress", "None", std::string(format) + ":" + out});
            ASSERT_EQ(r.exitCode, 0) << r.err;
            made.push_back(out);
        }
    }
    for (const std::string& path : made) {
        SCOPED_TRACE(path);
        const auto r = RunCommand({test::CliPath(), "info", path});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(field(r.out, "status"), "stFullSize");
        EXPECT_EQ(field(r.out, "bit_count"), "8");
        // stoi throws on "<missing>", so an absent field fails the test too.
        const int colors = std::stoi(field(r.out, "colors_present"));
        EXPECT_GT(colors, 1);
        // One range serves both tools: Pillow's grid has exactly 64 colours, while ImageMagick may
        // settle on fewer than it was allowed.
        EXPECT_LE(colors, 64);
    }
}

}  // namespace
}  // namespace glimmerly
