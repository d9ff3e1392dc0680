// SPDX-License-Identifier: GPL-3.0-or-later
// What glimmerly-cli says when it refuses: the very text of the core's
// refusal that the window shows too, numbers beyond 64 bits refused with
// their range, and file names that can neither break a message's line nor
// steer the terminal.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "fixtures/bmp_builder.h"
#include "fixtures/logo_views.h"
#include "fixtures/run_command.h"
#include "logo/center.h"
#include "logo/merge.h"
#include "logo/resize.h"
#include "reduce/reduce_colors.h"
#include "slots/extension_rule.h"
#include "slots/same_file.h"

namespace glimmerly {
namespace {

using test::CommandResult;

// Both tests run the tool as a separate process through Cli and judge its exit code and standard
// error. The first gets the expected text by calling the core itself, with slots loaded by
// Counted, so new wording in the core needs no edit here. The second spells its texts out, because
// it pins the number ranges and the escaped form of file names. Exit code 1 goes with a file that
// is refused or cannot be read, 2 with a bad number on the command line. The files a row relies on
// are written before its table runs.
CommandResult Cli(std::vector<std::string> args)
{
    args.insert(args.begin(), test::CliPath());
    return test::RunCommand(args);
}

test::BmpSpec Sized(std::int32_t w, std::int32_t h, int colors)
{
    test::BmpSpec spec;
    spec.width = w;
    spec.height = h;
    // Gives 0 to colors - 1. The count must be at least 1, or the remainder divides by zero, and
    // at most 256, or the cast to a byte folds values together.
    spec.pixel = [colors](int x, int y) { return static_cast<std::uint8_t>((x / 2 + y) % colors); };
    return spec;
}

// Builds the slot that the core's refusal functions judge. Colors are counted only from stFullSize
// up, so a slot of lower status goes to them uncounted. The check is EXPECT_FALSE because
// GoogleTest's ASSERT macros cannot be used in a function that returns a value.
TBitmapStuff Counted(const std::string& path)
{
    TBitmapStuff slot;
    EXPECT_FALSE(ReadBitmap(path, slot)) << path;
    if (slot.Status >= stFullSize)
        CountColors(slot);
    return slot;
}

TEST(MessagesCli, EachRefusalIsTheCoreRefusalWordForWord)
{
    test::TempDir dir;
    test::WriteBmp(dir.file("big.bmp"), Sized(640, 480, 50));
    test::WriteBmp(dir.file("small.bmp"), Sized(100, 100, 50));
    test::WriteBmp(dir.file("full200.bmp"), Sized(320, 400, 200));
    test::WriteBmp(dir.file("full100.bmp"), Sized(320, 400, 100));
    const std::string big = dir.file("big.bmp");
    const std::string small = dir.file("small.bmp");
    const std::string f200 = dir.file("full200.bmp");
    const std::string f100 = dir.file("full100.bmp");
    const std::string out = dir.file("out.bmp");

    // Each row pairs a command line with the core call that must refuse the same input. "merge
    // colours" joins pictures of 200 and 100 values, 300 together and more than the 256 a byte can
    // number. "merge same file" spells one path with "/./", so comparing the two strings would not
    // reveal that they name one file.
    const struct {
        const char* what;
        std::vector<std::string> args;
        // Captures the paths by reference and runs in the loop below, while they are still alive
        // and the bitmaps are on disk.
        std::function<std::optional<std::string>()> core;
    } cases[] = {
        {"tile", {"tile", f200, out}, [&] { return TileChopRefusal(Counted(f200)); }},
        {"center", {"center", big, out}, [&] { return CenterRefusal(Counted(big)); }},
        {"center full size", {"center", f100, out}, [&] { return CenterRefusal(Counted(f100)); }},
        {"reduce", {"reduce", small, out, "--colors", "20"}, [&] { return FewerColorsRefusal(Counted(small)); }},
        {"merge colours", {"merge", f200, dir.file("l.SYS"), "--static", f100},
         [&] { return CreateRefusal(Counted(f200), Counted(f100)); }},
        {"merge size", {"merge", f200, dir.file("l.SYS"), "--static", small},
         [&] { return CreateRefusal(Counted(f200), Counted(small)); }},
        {"merge same file", {"merge", f200, dir.file("l.SYS"), "--static", dir.path() + "/./full200.bmp"},
         [&] { return SameFileRefusal(dir.path() + "/./full200.bmp", f200); }},
        {"extension", {"tile", big, dir.file("out.png")}, [&] { return ExtensionRefusal(dir.file("out.png"), "BMP"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<std::string> core = c.core();
        // The core has to refuse too: with an empty optional, *core below would be undefined and
        // the row would have nothing to compare.
        ASSERT_TRUE(core);
        const CommandResult r = Cli(c.args);
        EXPECT_EQ(r.exitCode, 1);
        // Compares the whole of standard error, so a usage line or a second message after the
        // refusal fails the row.
        EXPECT_EQ(r.err, "glimmerly-cli: " + *core + "\n");
    }
}

TEST(MessagesCli, SayTheRangeAndShowNamesEscaped)
{
    test::TempDir dir;
    const std::string d = dir.path();
    // The bitmap's own size brings on each refusal that has to print its name: 320x400 leaves
    // center nothing to do, and the 100x100 one below is too small for merge.
    test::WriteBmp(dir.file("esc\x1b[2J.bmp"), Sized(320, 400, 20));
    test::WriteBmp(dir.file("a\nb.bmp"), Sized(100, 100, 20));
    test::WriteBmp(dir.file("logo.SYS"), test::LogoSpec(200));
    auto bytes = test::BuildBmp(Sized(640, 480, 50));
    // Cuts the file far short of its 640 x 480 = 307200 pixels, so reading runs past the end and
    // the error has to print the tab in the name.
    bytes.resize(5000);
    test::WriteBytes(dir.file("tab\tshort.bmp"), bytes);
    test::WriteBytes(dir.file("bell\a.SYS"), std::vector<std::uint8_t>(100, 'x'));
    // 2^64 - 1 still fits an unsigned 64-bit number but exceeds the allowed 9223372036854775807,
    // which is 2^63 - 1.
    const std::string huge = "18446744073709551615";
    // Larger than 2^64 - 1, so no 64-bit type holds it; the message must repeat the digits as they
    // were typed.
    const std::string beyond = "99999999999999999999";

    // a.bmp and disk.img are never made, yet their rows expect exit 2 and a message about the
    // number, so the number has to be judged before a missing file is reported. In the expected
    // texts "\\n" is a backslash and an n, the printed form of a real line break.
    const struct {
        const char* what;
        std::vector<std::string> args;
        int exitCode;
        std::string err;  // all of standard error up to the usage line
    } cases[] = {
        {"a tick beyond 64 bits", {"frame", dir.file("logo.SYS"), huge, dir.file("f.png")}, 2,
         "glimmerly-cli frame: T must be 0 to 9223372036854775807, not " + huge + "\n"},
        {"a negative tick", {"frame", dir.file("logo.SYS"), "-3", dir.file("f.png")}, 2,
         "glimmerly-cli frame: T must be 0 or more, not -3\n"},
        {"reduce's colours beyond 64 bits", {"reduce", dir.file("a.bmp"), dir.file("o.bmp"), "--colors", beyond}, 2,
         "glimmerly-cli reduce: the number of colors must be 2 to 256, not " + beyond + "\n"},
        {"a seed beyond 64 bits", {"generate", dir.file("g.bmp"), "--seed", beyond}, 2,
         "glimmerly-cli generate: --seed must be 0 to 4294967295, not " + beyond + "\n"},
        {"a width below 64 bits", {"generate", dir.file("g.bmp"), "--width", "-" + beyond}, 2,
         "glimmerly-cli generate: --width must be 1 to 8, not -" + beyond + "\n"},
        {"a partition beyond 64 bits", {"install", dir.file("logo.SYS"), dir.file("disk.img"), "--partition", beyond},
         2, "glimmerly-cli install: --partition must be 1 to 4 (a primary partition), not " + beyond + "\n"},
        {"still not a number", {"frame", dir.file("logo.SYS"), "soon", dir.file("f.png")}, 2,
         "glimmerly-cli frame: T must be a whole number, not \"soon\"\n"},
        {"a missing name with a line break", {"tile", dir.file("gone\n.bmp"), dir.file("o.bmp")}, 1,
         "glimmerly-cli: Unable to open file " + d + "/gone\\n.bmp\n"},
        {"a refused name with Escape", {"center", dir.file("esc\x1b[2J.bmp"), dir.file("o.bmp")}, 1,
         "glimmerly-cli: " + d + "/esc\\x1B[2J.bmp is 320x400 already; only smaller bitmaps can be centered\n"},
        {"a size refusal with a line break", {"merge", dir.file("a\nb.bmp"), dir.file("l.SYS")}, 1,
         "glimmerly-cli: " + d + "/a\\nb.bmp is 100x100; tile, chop or center it to 320x400 first\n"},
        {"a file error with a tab", {"tile", dir.file("tab\tshort.bmp"), dir.file("o.bmp")}, 1,
         "glimmerly-cli: " + d + "/tab\\tshort.bmp: Read beyond end of file\n"},
        {"no logo, with a bell", {"animate", dir.file("bell\a.SYS"), dir.file("o.gif")}, 1,
         "glimmerly-cli: " + d + "/bell\\x07.SYS is not a bitmap file.\nglimmerly-cli: Sorry, " + d +
             "/bell\\x07.SYS is not a Win95 animated logo bitmap\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const CommandResult r = Cli(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode);
        // Only the start is compared, leaving room for the usage text after it. If the output is
        // shorter than expected, substr returns what there is and the comparison fails.
        EXPECT_EQ(r.err.substr(0, c.err.size()), c.err);
        // Searched in the whole output, so a raw Escape or tab in the part not compared above is
        // caught as well.
        EXPECT_EQ(r.err.find('\x1b'), std::string::npos);
        EXPECT_EQ(r.err.find('\t'), std::string::npos);
    }

    // The escaping must hold on standard output too: a raw line break in the name would split the
    // "file:" line and part it from the status line expected right after it.
    const CommandResult info = Cli({"info", dir.file("a\nb.bmp")});
    EXPECT_EQ(info.exitCode, 0) << info.err;
    EXPECT_NE(info.out.find("file: " + d + "/a\\nb.bmp\nstatus: stMustResize\n"), std::string::npos) << info.out;
}

}  // namespace
}  // namespace glimmerly
