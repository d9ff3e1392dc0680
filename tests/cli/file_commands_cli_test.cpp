// SPDX-License-Identifier: GPL-3.0-or-later
// glimmerly-cli tile, center, reduce and merge as whole processes: the
// typical run from a 640x480 bitmap to an accepted logo, and every refusal
// with its message and exit status: the very text of the core's refusal
// that the window shows too, numbers beyond 64 bits refused with their
// range, file names that can neither break a message's line nor steer the
// terminal.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <stdexcept>

#include "fixtures/bmp_builder.h"
#include "fixtures/logo_views.h"
#include "fixtures/run_command.h"
#include "logo/center.h"
#include "logo/logo_format.h"
#include "logo/make_logo.h"
#include "logo/tile_chop.h"
#include "reduce/reduce_colors.h"
#include "slots/extension_rule.h"
#include "slots/same_file.h"

namespace glimmerly {
namespace {

using test::CommandResult;

// Runs tile, center, reduce, merge and some neighboring commands as child processes on bitmaps
// built in temporary folders, then checks exit status, both output streams and the files written.
// Sized() makes bitmaps with a chosen number of colors, and finished logos are read back
// in-process with CheckLogo. Refusals are tested in three ways: by a parameterized table that also
// counts the files, by comparison with the text the core functions return for the same bitmaps,
// and by ExpectMessages, which compares how a message begins and rejects raw control characters.
// Exit status 1 goes with refused files and names, 2 with a wrong command line.
CommandResult Cli(std::vector<std::string> args)
{
    args.insert(args.begin(), test::CliPath());
    return test::RunCommand(args);
}

// Fills the bitmap with diagonal stripes that use the palette indices 0 to colors - 1: with 30
// colors, pixel (5, 40) gets (2 + 40) % 30 = 12. The count must be 1 to 256 to suit the modulo and
// the byte, and the bitmap large enough to reach the last index; 100x100 reaches 49 + 99 = 148,
// enough for 149 colors.
test::BitmapLayout Sized(std::int32_t w, std::int32_t h, int colors)
{
    test::BitmapLayout spec;
    spec.width = w;
    spec.height = h;
    spec.pixel = [colors](int x, int y) { return static_cast<std::uint8_t>((x / 2 + y) % colors); };
    return spec;
}

TEST(FileCommandsCli, TheTypicalRunEndsInALogoThatLoadAccepts)
{
    test::TempDir dir;
    test::WriteBmp(dir.file("anim.bmp"), Sized(640, 480, 200));
    test::WriteBmp(dir.file("static.bmp"), Sized(320, 400, 120));

    const CommandResult tile = Cli({"tile", dir.file("anim.bmp"), dir.file("anim320.bmp")});
    ASSERT_EQ(tile.exitCode, 0) << tile.err;
    EXPECT_EQ(tile.out, "");
    EXPECT_NE(Cli({"info", dir.file("anim320.bmp")}).out.find("colors_present: 200\n"), std::string::npos);

    // 200 animation colors and 120 static ones exceed the 256 of a palette. The message names the
    // room left, 256 - 200 = 56, and the reduce step below takes exactly that number.
    const CommandResult tooMany =
        Cli({"merge", dir.file("anim320.bmp"), dir.file("logo.SYS"), "--static", dir.file("static.bmp")});
    EXPECT_EQ(tooMany.exitCode, 1);
    EXPECT_NE(tooMany.err.find("reduce the static bitmap to 56 colors"), std::string::npos) << tooMany.err;
    EXPECT_FALSE(std::filesystem::exists(dir.file("logo.SYS")));

    const CommandResult reduce = Cli({"reduce", dir.file("static.bmp"), dir.file("static56.bmp"), "--colors", "56"});
    ASSERT_EQ(reduce.exitCode, 0) << reduce.err;
    EXPECT_NE(Cli({"info", dir.file("static56.bmp")}).out.find("colors_present: 56\n"), std::string::npos);

    const CommandResult merge =
        Cli({"merge", dir.file("anim320.bmp"), dir.file("logo.SYS"), "--static", dir.file("static56.bmp")});
    ASSERT_EQ(merge.exitCode, 0) << merge.err;
    // 200 + 56 = 256 colors go in and 255 are reported, one fewer than the sum, just as 30 + 20
    // give 49 in the next test.
    EXPECT_EQ(merge.out, "Uses 255 colors\n");
    EXPECT_EQ(merge.err, "");

    const LogoCheck check = CheckLogo(dir.file("logo.SYS"), LogoCheckLevel::Load);
    ASSERT_TRUE(check.accepted()) << (check.messages.empty() ? "" : check.messages[0]);
    EXPECT_TRUE(CheckLogo(dir.file("logo.SYS"), LogoCheckLevel::Preview).accepted());
    // An uncompressed 8-bit bitmap with a full palette: 14 + 40 bytes of headers, 256 * 4 = 1024
    // of palette and 320 * 400 = 128000 of pixels make 129078.
    EXPECT_EQ(std::filesystem::file_size(dir.file("logo.SYS")), 129078u);
    // Cycled: the 199 animation colours other than the lower-left one.
    EXPECT_EQ(check.slot->InfoHeader.biClrImportant, 57);
}

TEST(FileCommandsCli, MergesInEitherOrderAndAlone)
{
    test::TempDir dir;
    test::WriteBmp(dir.file("a.bmp"), Sized(320, 400, 30));
    test::WriteBmp(dir.file("s.bmp"), Sized(320, 400, 20));
    struct Run {
        std::vector<std::string> extra;
        const char* out;
        // 256 minus the number of cycled colors. With the animation in front one of its 30 colors
        // stays still, so 256 - 29 = 227; with the static bitmap in front all 30 cycle, so 256 -
        // 30 = 226. The same holds when there is no static bitmap.
        int clrImportant;
    };
    const Run runs[] = {{{"--static", dir.file("s.bmp")}, "Uses 49 colors\n", 227},
                        {{"--static", dir.file("s.bmp"), "--front", "static"}, "Uses 49 colors\n", 226},
                        {{}, "Uses 30 colors\n", 227},
                        {{"--front", "static"}, "Uses 30 colors\n", 226}};
    // All the runs write the same l.sys, so from the second one on merge also has to replace an
    // existing logo.
    for (const Run& run : runs) {
        std::vector<std::string> args = {"merge", dir.file("a.bmp"), dir.file("l.sys")};
        args.insert(args.end(), run.extra.begin(), run.extra.end());
        const CommandResult r = Cli(args);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.out, run.out);
        const LogoCheck check = CheckLogo(dir.file("l.sys"), LogoCheckLevel::Load);
        ASSERT_TRUE(check.accepted());
        EXPECT_EQ(check.slot->InfoHeader.biClrImportant, run.clrImportant);
    }
}

// Giving up a color is a warning and not a refusal: the exit status stays 0 and the notice goes to
// standard error, so standard output holds nothing but the count.
TEST(FileCommandsCli, AnAnimationOf256ColorsAloneGivesUpOneAndSaysSo)
{
    test::TempDir dir;
    test::WriteBmp(dir.file("a.bmp"), Sized(320, 400, 256));
    const CommandResult r = Cli({"merge", dir.file("a.bmp"), dir.file("l.SYS")});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "Uses 255 colors\n");
    EXPECT_NE(r.err.find("uses all 256 colors"), std::string::npos) << r.err;
    EXPECT_TRUE(CheckLogo(dir.file("l.SYS"), LogoCheckLevel::Load).accepted());
}

struct Refusal {
    const char* name;
    std::vector<std::string> args;  // "@x" stands for the file x in the test folder
    int exitCode;
    const char* message;  // expected within standard error
};

// gtest finds this overload by argument-dependent lookup and uses it to show the parameter;
// without it a failure would print the struct's raw bytes.
void PrintTo(const Refusal& c, std::ostream* os) { *os << c.name; }

class Refusals : public ::testing::TestWithParam<Refusal> {};

TEST_P(Refusals, SayWhyAndWriteNothing)
{
    const Refusal c = GetParam();
    test::TempDir dir;
    // The whole set of inputs is written for each case, so a row of the table can name any of
    // them. The number in a name is its color count; the other bitmaps have 50.
    test::WriteBmp(dir.file("big.bmp"), Sized(640, 480, 50));
    test::WriteBmp(dir.file("full.bmp"), Sized(320, 400, 50));
    test::WriteBmp(dir.file("full200.bmp"), Sized(320, 400, 200));
    test::WriteBmp(dir.file("full100.bmp"), Sized(320, 400, 100));
    test::WriteBmp(dir.file("full255.bmp"), Sized(320, 400, 255));
    test::WriteBmp(dir.file("small.bmp"), Sized(100, 100, 50));
    // Size and colors are those of an acceptable bitmap, so the plane count is the one thing left
    // to refuse.
    test::BitmapLayout twoPlanes = Sized(320, 400, 50);
    twoPlanes.planes = 2;
    test::WriteBmp(dir.file("planes.bmp"), twoPlanes);
    // The extension is right but the content doesn't start with the "BM" of a bitmap file.
    test::WriteBytes(dir.file("text.bmp"), std::vector<std::uint8_t>(100, 'x'));
    // Counted after the inputs are written and before the run, so a stray output shows as a
    // difference. The empty braces make a default directory_iterator, which is the end iterator.
    const auto before = std::distance(std::filesystem::directory_iterator(dir.path()), {});

    std::vector<std::string> args;
    // Searching backwards from position 0 can match only at the start, so this is a prefix test:
    // "@big.bmp" becomes the path of big.bmp in the folder, while "--colors" passes unchanged.
    for (const std::string& a : c.args)
        args.push_back(a.rfind('@', 0) == 0 ? dir.file(a.substr(1)) : a);
    const CommandResult r = Cli(args);
    EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
    std::string message = c.message;
    // Replaces one "@name" in the message by its path; the name ends at the next space. In "Unable
    // to open file @gone.bmp" the sign is at 20 and no space follows, so the lengths computed from
    // npos are far too large, and replace and substr cut them to the end of the string. A second
    // "@" in a message would stay as it is.
    if (const auto at = message.find('@'); at != std::string::npos)
        message.replace(at, message.find(' ', at) - at,
                        dir.file(message.substr(at + 1, message.find(' ', at) - at - 1)));
    // Searched for anywhere, because the program's name comes first and a wrong command line adds
    // a line about --help.
    EXPECT_NE(r.err.find(message), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), before);
}

// The last argument turns each row's name into the test's name, so names must be unique and made
// of letters and digits. "@./full.bmp" in MergeSameFile is a second spelling of one file, which a
// plain comparison of the two paths would miss. MergeTooManyColors expects 200 + 100 = 300 colors
// and room for 56, while 255 animation colors leave room for one, fewer than the 2 that reduce
// accepts as its least, hence the different message.
INSTANTIATE_TEST_SUITE_P(
    Table, Refusals,
    ::testing::Values(
        Refusal{"TileToPng", {"tile", "@big.bmp", "@out.png"}, 1, "Extension must be .BMP"},
        Refusal{"TileWithoutExtension", {"tile", "@big.bmp", "@out"}, 1, "Extension must be .BMP"},
        Refusal{"CenterToSys", {"center", "@small.bmp", "@out.SYS"}, 1, "Extension must be .BMP"},
        Refusal{"ReduceToSys", {"reduce", "@full.bmp", "@out.sys", "--colors", "20"}, 1, "Extension must be .BMP"},
        Refusal{"MergeToBmp", {"merge", "@full.bmp", "@out.bmp"}, 1, "Extension must be .SYS"},
        Refusal{"TileNotABitmap", {"tile", "@text.bmp", "@out.bmp"}, 1, "@text.bmp is not a bitmap file."},
        Refusal{"TileMissing", {"tile", "@gone.bmp", "@out.bmp"}, 1, "Unable to open file @gone.bmp"},
        Refusal{"TileIntoMissingFolder",
                {"tile", "@big.bmp", "@nodir/out.bmp"},
                1,
                "File not found (its folder @nodir does not exist)"},
        Refusal{"GenerateToPng", {"generate", "@g.png"}, 1, "Extension must be .BMP"},
        Refusal{"CenterTooBig", {"center", "@big.bmp", "@out.bmp"}, 1, "@big.bmp is 640x480; only bitmaps narrower"},
        Refusal{"TileFullSize", {"tile", "@full.bmp", "@out.bmp"}, 1, "@full.bmp is 320x400 already"},
        Refusal{"CenterFullSize", {"center", "@full.bmp", "@out.bmp"}, 1, "@full.bmp is 320x400 already"},
        Refusal{
            "ReduceMustResize", {"reduce", "@small.bmp", "@out.bmp", "--colors", "20"}, 1, "@small.bmp is 100x100;"},
        Refusal{"ReduceTwoPlanes",
                {"reduce", "@planes.bmp", "@out.bmp", "--colors", "20"},
                1,
                "@planes.bmp is 320x400 with 2 planes;"},
        Refusal{"ReduceOneColor", {"reduce", "@full.bmp", "@out.bmp", "--colors", "1"}, 2, "must be 2 to 256, not 1"},
        Refusal{"Reduce257Colors", {"reduce", "@full.bmp", "@out.bmp", "--colors", "257"}, 2, "must be 2 to 256"},
        Refusal{"ReduceWithoutColors", {"reduce", "@full.bmp", "@out.bmp"}, 2, "needs --colors N"},
        Refusal{"ReduceColorsNotANumber", {"reduce", "@full.bmp", "@out.bmp", "--colors", "many"}, 2, "whole number"},
        Refusal{"MergeAnimationMustResize", {"merge", "@big.bmp", "@l.SYS"}, 1, "@big.bmp is 640x480; tile, chop"},
        Refusal{"MergeStaticMustResize",
                {"merge", "@full.bmp", "@l.SYS", "--static", "@small.bmp"},
                1,
                "@small.bmp is 100x100"},
        Refusal{"MergeSameFile",
                {"merge", "@full.bmp", "@l.SYS", "--static", "@./full.bmp"},
                1,
                "You cannot use the same file for the animation bitmap and the static bitmap"},
        Refusal{"MergeTooManyColors",
                {"merge", "@full200.bmp", "@l.SYS", "--static", "@full100.bmp"},
                1,
                "use 300 colors together; reduce the static bitmap to 56 colors first"},
        Refusal{"MergeNoRoomForStatic",
                {"merge", "@full255.bmp", "@l.SYS", "--static", "@full.bmp"},
                1,
                "The animation bitmap uses 255 colors"},
        Refusal{"MergeFrontUnknown",
                {"merge", "@full.bmp", "@l.SYS", "--front", "back"},
                2,
                "--front must be anim or static"},
        Refusal{"TileOneArgument", {"tile", "@big.bmp"}, 2, "expects SRC and OUT"}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// The commands build on each other: reduce reads what tile wrote, and merge reads the outputs of
// center and reduce. A failure early on therefore makes the later lines fail as well.
TEST(FileCommandsCli, OutputExtensionsMatchWithoutRegardToCase)
{
    test::TempDir dir;
    test::WriteBmp(dir.file("small.bmp"), Sized(100, 100, 50));
    EXPECT_EQ(Cli({"tile", dir.file("small.bmp"), dir.file("t.bmp")}).exitCode, 0);
    EXPECT_EQ(Cli({"center", dir.file("small.bmp"), dir.file("c.Bmp")}).exitCode, 0);
    EXPECT_EQ(Cli({"reduce", dir.file("t.bmp"), dir.file("r.BMP"), "--colors", "10", "--foreground"}).exitCode, 0);
    EXPECT_EQ(Cli({"merge", dir.file("c.Bmp"), dir.file("l.sYs"), "--static", dir.file("r.BMP")}).exitCode, 0);
}

TEST(FileCommandsCli, AFileErrorIsReportedWithItsText)
{
    test::TempDir dir;
    auto bytes = test::BuildBmp(Sized(640, 480, 50));
    // The headers survive the cut, but most of the 640 * 480 = 307200 pixel bytes are gone, so the
    // file is recognized as a bitmap and fails while its pixels are read.
    bytes.resize(5000);
    test::WriteBytes(dir.file("short.bmp"), bytes);
    const CommandResult r = Cli({"tile", dir.file("short.bmp"), dir.file("t.bmp")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("Read beyond end of file"), std::string::npos) << r.err;
    EXPECT_FALSE(std::filesystem::exists(dir.file("t.bmp")));
}

// Prepares a slot for the core's refusal functions. Colors are counted only for a status at or
// above stFullSize, so the order of the status values matters here. A failed read marks the test
// as failed, but the slot is still returned, since a function with a result can't use a fatal
// assertion.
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

    const struct {
        const char* what;
        std::vector<std::string> args;
        // A function instead of a ready text, so the bitmaps are read inside the loop, where a
        // failed read is reported under the name of its case. The lambdas refer to the paths above
        // by reference and must be called while those exist.
        std::function<std::optional<std::string>()> core;
    } cases[] = {
        {"tile", {"tile", f200, out}, [&] { return TileChopRefusal(Counted(f200)); }},
        {"center", {"center", big, out}, [&] { return CenterRefusal(Counted(big)); }},
        {"center full size", {"center", f100, out}, [&] { return CenterRefusal(Counted(f100)); }},
        {"reduce", {"reduce", small, out, "--colors", "20"}, [&] { return ReduceColorsRefusal(Counted(small)); }},
        {"merge colours",
         {"merge", f200, dir.file("l.SYS"), "--static", f100},
         [&] { return MakeLogoRefusal(Counted(f200), Counted(f100)); }},
        {"merge size",
         {"merge", f200, dir.file("l.SYS"), "--static", small},
         [&] { return MakeLogoRefusal(Counted(f200), Counted(small)); }},
        {"merge same file",
         {"merge", f200, dir.file("l.SYS"), "--static", dir.path() + "/./full200.bmp"},
         [&] { return SameFileRefusal(dir.path() + "/./full200.bmp", f200); }},
        {"extension", {"tile", big, dir.file("out.png")}, [&] { return ExtensionRefusal(dir.file("out.png"), "BMP"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<std::string> core = c.core();
        // Stops the test if the core sees nothing to refuse, since the text is dereferenced below.
        ASSERT_TRUE(core);
        const CommandResult r = Cli(c.args);
        EXPECT_EQ(r.exitCode, 1);
        // Compared in full: the program's name, the core's text and one line end, with nothing
        // before or after.
        EXPECT_EQ(r.err, "glimmerly-cli: " + *core + "\n");
    }
}

struct MessageCase {
    const char* what;
    std::vector<std::string> args;
    int exitCode;
    std::string err;  // the beginning of standard error
};

// Each command ends as the case says, its message begins as given, and no
// control character of a name reaches the terminal as it is.
template <std::size_t N>
void ExpectMessages(const MessageCase (&cases)[N])
{
    for (const MessageCase& c : cases) {
        SCOPED_TRACE(c.what);
        const CommandResult r = Cli(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode);
        // substr cuts to the expected length and accepts a shorter output, so a missing message
        // shows up as a readable difference.
        EXPECT_EQ(r.err.substr(0, c.err.size()), c.err);
        // The whole of standard error is searched here, beyond the expected beginning. A raw line
        // break can't be caught this way, because messages end in one; the expected texts have to
        // pin that down.
        EXPECT_EQ(r.err.find('\x1b'), std::string::npos);
        EXPECT_EQ(r.err.find('\t'), std::string::npos);
    }
}

// Numbers have to be judged before files are opened: a.bmp and disk.img don't exist in this
// folder, yet the cases that name them expect the range message and exit status 2, not a file
// error.
TEST(MessagesCli, SayTheRange)
{
    test::TempDir dir;
    test::WriteBmp(dir.file("logo.SYS"), test::LogoLayout(200));
    // This is 2^64 - 1, which fits an unsigned 64-bit number but would turn into -1 in a signed
    // one; the value below has no 64-bit form at all. The messages must repeat the digits as
    // typed, so a wrapped or clamped number would show.
    const std::string huge = "18446744073709551615";
    const std::string beyond = "99999999999999999999";

    // Standard error up to the usage line.
    const MessageCase cases[] = {
        {"a tick beyond 64 bits",
         {"frame", dir.file("logo.SYS"), huge, dir.file("f.png")},
         2,
         "glimmerly-cli frame: T must be 0 to 9223372036854775807, not " + huge + "\n"},
        {"a negative tick",
         {"frame", dir.file("logo.SYS"), "-3", dir.file("f.png")},
         2,
         "glimmerly-cli frame: T must be 0 or more, not -3\n"},
        {"reduce's colours beyond 64 bits",
         {"reduce", dir.file("a.bmp"), dir.file("o.bmp"), "--colors", beyond},
         2,
         "glimmerly-cli reduce: the number of colors must be 2 to 256, not " + beyond + "\n"},
        {"a seed beyond 64 bits",
         {"generate", dir.file("g.bmp"), "--seed", beyond},
         2,
         "glimmerly-cli generate: --seed must be 0 to 4294967295, not " + beyond + "\n"},
        {"a width below 64 bits",
         {"generate", dir.file("g.bmp"), "--width", "-" + beyond},
         2,
         "glimmerly-cli generate: --width must be 1 to 8, not -" + beyond + "\n"},
#ifndef _WIN32  // install is refused on Windows before its options are read
        {"a partition beyond 64 bits",
         {"install", dir.file("logo.SYS"), dir.file("disk.img"), "--partition", beyond},
         2,
         "glimmerly-cli install: --partition must be 1 to 4 (a primary partition), not " + beyond + "\n"},
#endif
        {"still not a number",
         {"frame", dir.file("logo.SYS"), "soon", dir.file("f.png")},
         2,
         "glimmerly-cli frame: T must be a whole number, not \"soon\"\n"},
    };
    ExpectMessages(cases);
}

TEST(MessagesCli, ShowNamesEscaped)
{
    test::TempDir dir;
    const std::string d = dir.path();
    try {
        // The first name with a control character doubles as a probe: if the file system refuses
        // it, the whole test is skipped. The hex escape ends at "[", which isn't a hex digit.
        test::WriteBmp(dir.file("esc\x1b[2J.bmp"), Sized(320, 400, 20));
    } catch (const std::runtime_error&) {
        GTEST_SKIP() << "the file system takes no control characters in a name (as on Windows)";
    }
    // A valid bitmap of the wrong size: merge refuses it and so has to print its name, while info
    // at the end reads it successfully.
    test::WriteBmp(dir.file("a\nb.bmp"), Sized(100, 100, 20));
    test::WriteBmp(dir.file("logo.SYS"), test::LogoLayout(200));
    auto bytes = test::BuildBmp(Sized(640, 480, 50));
    bytes.resize(5000);
    test::WriteBytes(dir.file("tab\tshort.bmp"), bytes);
    test::WriteBytes(dir.file("bell\a.SYS"), std::vector<std::uint8_t>(100, 'x'));
    test::WriteBytes(dir.file("note\x1b[31m.png"), std::vector<std::uint8_t>(100, 'x'));
    test::WriteBytes(dir.file("disk\n.img"), std::vector<std::uint8_t>(100, 0));

    const MessageCase cases[] = {
        {"a missing name with a line break",
         {"tile", dir.file("gone\n.bmp"), dir.file("o.bmp")},
         1,
         "glimmerly-cli: Unable to open file " + d + "/gone\\n.bmp\n"},
        {"a refused name with Escape",
         {"center", dir.file("esc\x1b[2J.bmp"), dir.file("o.bmp")},
         1,
         "glimmerly-cli: " + d + "/esc\\x1B[2J.bmp is 320x400 already; only smaller bitmaps can be centered\n"},
        {"a size refusal with a line break",
         {"merge", dir.file("a\nb.bmp"), dir.file("l.SYS")},
         1,
         "glimmerly-cli: " + d + "/a\\nb.bmp is 100x100; tile, chop or center it to 320x400 first\n"},
        {"a file error with a tab",
         {"tile", dir.file("tab\tshort.bmp"), dir.file("o.bmp")},
         1,
         "glimmerly-cli: " + d + "/tab\\tshort.bmp: Read beyond end of file\n"},
        {"no logo, with a bell",
         {"animate", dir.file("bell\a.SYS"), dir.file("o.gif")},
         1,
         "glimmerly-cli: " + d + "/bell\\x07.SYS is not a bitmap file.\nglimmerly-cli: Sorry, " + d +
             "/bell\\x07.SYS is not a Win95 animated logo bitmap\n"},
        {"a picture that is none, with Escape",
         {"import", dir.file("note\x1b[31m.png"), dir.file("o.bmp")},
         1,
         "glimmerly-cli: " + d + "/note\\x1B[31m.png is not a picture that can be imported"},
        {"a disk image that is none, with a line break",
         {"install", dir.file("logo.SYS"), dir.file("disk\n.img")},
         1,
         "glimmerly-cli: " + d + "/disk\\n.img is not a disk image"},
    };
    // In the expected texts a line break and a tab appear as a backslash and a letter, and other
    // control characters as \x with two uppercase hex digits: Escape gives \x1B, and the bell
    // gives \x07 and not \a.
    ExpectMessages(cases);

    // info prints the name on standard output and succeeds, so it needs its own check;
    // ExpectMessages looks at standard error alone. Unescaped, the name would break the "file:"
    // line in two.
    const CommandResult info = Cli({"info", dir.file("a\nb.bmp")});
    EXPECT_EQ(info.exitCode, 0) << info.err;
    EXPECT_NE(info.out.find("file: " + d + "/a\\nb.bmp\nstatus: stMustResize\n"), std::string::npos) << info.out;
}

}  // namespace
}  // namespace glimmerly
