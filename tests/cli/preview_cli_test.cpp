// SPDX-License-Identifier: GPL-3.0-or-later
// glimmerly-cli animate and frame as whole processes: they write what the
// core encodes, refuse what the preview refuses (exit 1, the file named, an
// existing target untouched) and reject a wrong command line (exit 2).
#include <gtest/gtest.h>

#include <filesystem>

#include "fixtures/run_command.h"
#include "preview/gif_export.h"
#include "preview/png_frame.h"
#include "fixtures/logo_views.h"

namespace glimmerly {
namespace {

// The arguments are taken by value, so putting the program's path in front changes only this
// call's own list. It returns exit code and both streams of a finished process, and the tests
// below run the tool through it.
test::CommandResult Cli(std::vector<std::string> args)
{
    args.insert(args.begin(), test::CliPath());
    return test::RunCommand(args);
}

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(PreviewCli, AnimateWritesTheCoresGifAndSaysHowManyFrames)
{
    test::TempDir dir;
    const LogoPicture picture = test::WriteAndLoad(dir.file("logo.SYS"), test::LogoLayout(247));
    const test::CommandResult r = Cli({"animate", dir.file("logo.SYS"), dir.file("logo.gif")});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "9 frames\n");
    EXPECT_EQ(r.err, "");
    // The file must match the in-process encoder byte for byte. This ties the command to the core;
    // whether the GIF itself shows the right pictures is checked with Pillow further down.
    EXPECT_EQ(test::ReadBytes(dir.file("logo.gif")), EncodeAnimationGif(picture));
}

TEST(PreviewCli, FrameWritesTheCoresPngOfTheTick)
{
    test::TempDir dir;
    const LogoPicture picture = test::WriteAndLoad(dir.file("logo.SYS"), test::LogoLayout(200));
    // From the second round on the target already exists, so the loop also covers replacing an
    // earlier frame. The last tick is far beyond the nine frames of an animation, where the
    // command must still agree with the encoder.
    for (const char* tick : {"0", "5", "1000000"}) {
        const test::CommandResult r = Cli({"frame", dir.file("logo.SYS"), tick, dir.file("frame.PNG")});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.out + r.err, "");
        EXPECT_EQ(test::ReadBytes(dir.file("frame.PNG")), EncodeFramePng(picture, std::stoull(tick))) << tick;
    }
}

// The 640x400 RGB picture `wide` as a 4:3 monitor shows it: each logo
// pixel (two of `wide`'s) 5 wide and 3 tall.
std::vector<std::uint8_t> AsOnAFourByThreeMonitor(const std::vector<std::uint8_t>& wide)
{
    // The result is built row by row from the top, three bytes a pixel, in the layout of `wide`,
    // so that the two can be compared directly with a decoded picture.
    std::vector<std::uint8_t> rgb;
    rgb.reserve(1600u * 1200u * 3u);
    for (std::size_t y = 0; y < 1200; ++y)
        for (std::size_t x = 0; x < 1600; ++x) {
            // Integer division picks the source pixel, and the factor 2 takes the left one of each
            // equal pair. For x = 7, y = 4 that is row 1, column 2: (640 + 2) * 3 = 1926. The last
            // pixel, x = 1599, y = 1199, gives row 399, column 638 and offset 767994, so the three
            // bytes copied end within the 768000 of `wide`.
            const std::size_t at = ((y / 3) * 640 + (x / 5) * 2) * 3;
            rgb.insert(rgb.end(), wide.begin() + static_cast<std::ptrdiff_t>(at),
                       wide.begin() + static_cast<std::ptrdiff_t>(at + 3));
        }
    return rgb;
}

TEST(PreviewCli, FrameOnAFourByThreeMonitorRepeatsEachPixelFiveAcrossAndThreeDown)
{
    if (!test::HavePillow())
        GTEST_SKIP() << "Pillow (/usr/bin/python3 with python3-pil) reads the frames";
    test::TempDir dir;
    const LogoPicture picture = test::WriteAndLoad(dir.file("logo.SYS"), test::LogoLayout(200));
    for (const char* tick : {"0", "7", "1001"}) {
        SCOPED_TRACE(tick);
        const test::CommandResult r =
            Cli({"frame", dir.file("logo.SYS"), tick, dir.file("frame.PNG"), "--shape", "4:3"});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.out + r.err, "");
        // Only frame 0 is asked for, as a PNG has just one; its pixels are then `view.rgb[0]`. The
        // error and the size are asserted before the pixels are used, because a failed read would
        // leave nothing to compare.
        const test::PillowView view = test::ViewWithPillow(dir.file("frame.PNG"), {0}, dir.file("dump"));
        ASSERT_EQ(view.error, "");
        // "P" is Pillow's palette mode: enlarging must keep the picture indexed and not turn it
        // into RGB.
        EXPECT_EQ(view.mode, "P");
        ASSERT_EQ(view.width, 1600);
        ASSERT_EQ(view.height, 1200);
        EXPECT_EQ(test::FirstPixelDifference(view.rgb[0],
                                             AsOnAFourByThreeMonitor(test::ExpectedRgb(picture, std::stoull(tick)))),
                  "");
    }
    // The default shape stays 640x400, as --shape 640x400 asks.
    ASSERT_EQ(Cli({"frame", dir.file("logo.SYS"), "7", dir.file("wide.PNG"), "--shape", "640x400"}).exitCode, 0);
    // Compared with the encoder called without a shape, so naming the default gives the same bytes
    // as leaving it out.
    EXPECT_EQ(test::ReadBytes(dir.file("wide.PNG")), EncodeFramePng(picture, 7));
}

TEST(PreviewCli, AnimateOnAFourByThreeMonitorHasTheSameFramesEachEnlarged)
{
    if (!test::HavePillow())
        GTEST_SKIP() << "Pillow (/usr/bin/python3 with python3-pil) reads the GIFs";
    test::TempDir dir;
    const LogoPicture picture = test::WriteAndLoad(dir.file("logo.SYS"), test::LogoLayout(247));
    ASSERT_EQ(Cli({"animate", dir.file("logo.SYS"), dir.file("wide.gif")}).exitCode, 0);
    const test::CommandResult r = Cli({"animate", dir.file("logo.SYS"), dir.file("tall.gif"), "--shape", "4:3"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "9 frames\n");
    const std::vector<int> all = {0, 1, 2, 3, 4, 5, 6, 7, 8};
    // Both GIFs are decoded in full, since the comparison below needs each frame of the one beside
    // the same frame of the other.
    const test::PillowView wide = test::ViewWithPillow(dir.file("wide.gif"), all, dir.file("dump"));
    const test::PillowView tall = test::ViewWithPillow(dir.file("tall.gif"), all, dir.file("dump"));
    ASSERT_EQ(wide.error + tall.error, "");
    EXPECT_EQ(tall.width, 1600);
    EXPECT_EQ(tall.height, 1200);
    EXPECT_EQ(tall.frames, 9);
    // A loop count of 0 means that the animation repeats without end.
    EXPECT_EQ(tall.loop, 0);
    // Pillow gives durations in milliseconds: nine frames of a tenth of a second each.
    EXPECT_EQ(tall.durations, std::vector<int>(9, 100));
    for (std::size_t t = 0; t < all.size(); ++t) {
        // The wide frame is checked against the expected picture first, then serves as the source
        // for the enlarged one. A failure here points to the animation itself, a failure only in
        // the next check to the enlarging. Frame t shows tick t.
        EXPECT_EQ(test::FirstPixelDifference(wide.rgb[t], test::ExpectedRgb(picture, t)), "") << t;
        EXPECT_EQ(test::FirstPixelDifference(tall.rgb[t], AsOnAFourByThreeMonitor(wide.rgb[t])), "") << t;
    }
}

TEST(PreviewCli, AThumbnailOnAFourByThreeMonitorHasThatShape)
{
    if (!test::HavePillow())
        GTEST_SKIP() << "Pillow (/usr/bin/python3 with python3-pil) reads the thumbnail";
    test::TempDir dir;
    test::WriteBmp(dir.file("logo.SYS"), test::LogoLayout(200));
    const test::CommandResult r =
        Cli({"thumbnail", dir.file("logo.SYS"), dir.file("small.png"), "400", "--shape", "4:3"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // The empty list asks for no pixels; only the size matters here.
    const test::PillowView view = test::ViewWithPillow(dir.file("small.png"), {}, dir.file("dump"));
    ASSERT_EQ(view.error, "");
    EXPECT_EQ(view.width, 400);
    // The number on the command line is the width, and the height follows from the shape: 400 * 3
    // / 4 = 300.
    EXPECT_EQ(view.height, 300);
    EXPECT_EQ(Cli({"thumbnail", dir.file("logo.SYS"), dir.file("small.png"), "400", "--shape", "5:4"}).exitCode, 2);
}

// One row of the table below: a damaged or unsuitable logo and the message it must bring. The name
// becomes part of the test's name, so it must be unique and hold only letters, digits and
// underscores.
struct Refusal {
    const char* name;
    // A function rather than the bytes, so the logo is built when its test runs and not while the
    // table is being registered.
    std::function<std::vector<std::uint8_t>()> logo;
    // The line on standard error: "glimmerly-cli: " + before + the logo's path + after.
    const char* before;
    const char* after;
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name; otherwise it would
// dump the struct's raw bytes.
void PrintTo(const Refusal& r, std::ostream* os) { *os << r.name; }

class PreviewCliRefusals : public ::testing::TestWithParam<Refusal> {};

TEST_P(PreviewCliRefusals, ExitOneWithTheMessageAndTheOldTargetKept)
{
    const Refusal c = GetParam();
    test::TempDir dir;
    const std::string logo = dir.file("in.SYS");
    test::WriteBytes(logo, c.logo());
    // Content that is neither GIF nor PNG, so that any write to the targets shows.
    const std::vector<std::uint8_t> old = {'o', 'l', 'd'};
    test::WriteBytes(dir.file("out.gif"), old);
    test::WriteBytes(dir.file("out.png"), old);

    for (const std::vector<std::string>& args : {std::vector<std::string>{"animate", logo, dir.file("out.gif")},
                                                 std::vector<std::string>{"frame", logo, "3", dir.file("out.png")}}) {
        const test::CommandResult r = Cli(args);
        EXPECT_EQ(r.exitCode, 1) << args[0];
        // For the first row this looks for "glimmerly-cli: Sorry, ", the logo's path, " is not a
        // Win95 animated logo bitmap" and a line end, so nothing may follow the message on its
        // line.
        EXPECT_TRUE(Contains(r.err, "glimmerly-cli: " + std::string(c.before) + logo + c.after + "\n")) << r.err;
        EXPECT_EQ(r.out, "");
    }
    EXPECT_EQ(test::ReadBytes(dir.file("out.gif")), old);
    EXPECT_EQ(test::ReadBytes(dir.file("out.png")), old);
    // The three are the logo and the two old targets.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 3) << "a temporary file was left";
}

INSTANTIATE_TEST_SUITE_P(Table, PreviewCliRefusals,
                         ::testing::Values(Refusal{"StillLogo", [] { return test::BuildBmp(test::LogoLayout(0)); },
                                                   "Sorry, ", " is not a Win95 animated logo bitmap"},
                                           Refusal{"FileSizeField",
                                                   [] {
                                                       auto bytes = test::BuildBmp(test::LogoLayout(200));
                                                       // Byte 2 is the lowest byte of the little-endian
                                                       // file size. 129078 is 0x1F836, so 0x37 in place of
                                                       // 0x36 makes it one more while the real length stays
                                                       // as it was.
                                                       bytes[2] = 0x37;  // 129079
                                                       return bytes;
                                                   },
                                                   "Sorry, ",
                                                   " cannot be previewed: its file size field is 129079, not 129078"},
                                           Refusal{"ShorterThanItsPixels",
                                                   [] {
                                                       auto bytes = test::BuildBmp(test::LogoLayout(200));
                                                       // The cut falls in the pixel data: headers and
                                                       // palette are whole and the size field still says
                                                       // 129078, so the fault shows only when the pixels
                                                       // are read.
                                                       bytes.resize(100000);
                                                       return bytes;
                                                   },
                                                   "", ": Read beyond end of file"}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

TEST(PreviewCli, AMissingLogoIsNamed)
{
    test::TempDir dir;
    const test::CommandResult r = Cli({"animate", dir.file("none.SYS"), dir.file("out.gif")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(Contains(r.err, dir.file("none.SYS"))) << r.err;
    // A source that cannot be opened must not leave an empty target behind.
    EXPECT_FALSE(std::filesystem::exists(dir.file("out.gif")));
}

TEST(PreviewCli, TheOutputMustCarryItsFormatsExtension)
{
    test::TempDir dir;
    test::WriteBmp(dir.file("logo.SYS"), test::LogoLayout(200));
    // Without this rule a slip of the hand would write a GIF over the logo.
    const test::CommandResult gif = Cli({"animate", dir.file("logo.SYS"), dir.file("logo.SYS")});
    EXPECT_EQ(gif.exitCode, 1);
    EXPECT_TRUE(Contains(gif.err, "Extension must be .GIF")) << gif.err;
    const test::CommandResult png = Cli({"frame", dir.file("logo.SYS"), "1", dir.file("frame.gif")});
    EXPECT_EQ(png.exitCode, 1);
    EXPECT_TRUE(Contains(png.err, "Extension must be .PNG")) << png.err;
    // The logo was named as its own target above, so it is compared with a fresh build of the same
    // layout.
    EXPECT_EQ(test::ReadBytes(dir.file("logo.SYS")), test::BuildBmp(test::LogoLayout(200)));
}

TEST(PreviewCli, AWrongCommandLineExitsTwo)
{
    test::TempDir dir;
    test::WriteBmp(dir.file("logo.SYS"), test::LogoLayout(200));
    const std::string logo = dir.file("logo.SYS");
    const std::string png = dir.file("f.png");
    // The first list spells out its type because the loop deduces its element type from it; the
    // bare braces after it are converted. The ticks tried are a word, a negative number, a
    // fraction, a number beyond 64 bits and none at all; the rest are missing or surplus
    // arguments, an unknown option and shapes that are misspelt, unsupported or left out.
    for (const std::vector<std::string>& args : {std::vector<std::string>{"frame", logo, "x", png},
                                                 {"frame", logo, "-1", png},
                                                 {"frame", logo, "1.5", png},
                                                 {"frame", logo, "99999999999999999999999", png},
                                                 {"frame", logo, png},
                                                 {"animate", logo},
                                                 {"animate", logo, dir.file("a.gif"), "extra"},
                                                 {"animate", logo, dir.file("a.gif"), "--loops", "2"},
                                                 {"animate", logo, dir.file("a.gif"), "--shape", "4x3"},
                                                 {"frame", logo, "1", png, "--shape", "1600x1200"},
                                                 {"frame", logo, "1", png, "--shape"}}) {
        const test::CommandResult r = Cli(args);
        EXPECT_EQ(r.exitCode, 2) << args[0] << " " << args[2];
        // The hint must name the command that was given, not just the program.
        EXPECT_TRUE(Contains(r.err, "Try 'glimmerly-cli " + args[0] + " --help'")) << r.err;
    }
    EXPECT_FALSE(std::filesystem::exists(png));
}

TEST(PreviewCli, HelpDescribesBothCommands)
{
    for (const char* command : {"animate", "frame"}) {
        const test::CommandResult r = Cli({command, "--help"});
        EXPECT_EQ(r.exitCode, 0);
        // Searching backwards from position 0 can match only at the very start, so this tests that
        // the help begins with the usage line.
        EXPECT_EQ(r.out.rfind(std::string("Usage: glimmerly-cli ") + command, 0), 0u) << r.out;
        // The two leading spaces and the LOGO after the name make this match the command's entry
        // in the general help, not a passing mention of the word.
        EXPECT_TRUE(Contains(Cli({"--help"}).out, std::string("  ") + command + " LOGO")) << command;
    }
}

}  // namespace
}  // namespace glimmerly
