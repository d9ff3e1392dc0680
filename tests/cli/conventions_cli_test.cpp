// SPDX-License-Identifier: GPL-3.0-or-later
// glimmerly-cli as a Linux program: --version and every command's --help
// on standard output with exit 0, a wrong command line told in two lines on
// standard error with exit 2; and the thumbnail a file manager asks
// for: the logo's first frame made small, a still screen as it is, nothing
// for a file that is neither.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "fixtures/logo_views.h"
#include "fixtures/run_command.h"
#include "preview/png_frame.h"

namespace glimmerly {
namespace {

// Runs the command-line program as a separate process and checks its exit status, both output
// streams and the files it writes. Cli puts the program's path in front of the arguments, so each
// test passes only what a user would type after the name. The thumbnail tests write a logo into a
// temporary folder and compare the PNG with the frame that the preview code, or the fixture's
// expected colours, give for the same picture.
test::CommandResult Cli(std::vector<std::string> args)
{
    args.insert(args.begin(), test::CliPath());
    return test::RunCommand(args);
}

TEST(ConventionsCli, VersionAndEachCommandsHelpGoToStandardOutput)
{
    const test::CommandResult version = Cli({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    // The whole output has to match: one dotted number such as 1.2 and a line break, with nothing
    // after it.
    EXPECT_TRUE(std::regex_match(version.out, std::regex("glimmerly-cli [0-9]+(\\.[0-9]+)*\n"))) << version.out;
    EXPECT_EQ(version.err, "");

    const test::CommandResult help = Cli({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("glimmerly-cli --version"), std::string::npos);
    for (const char* name : {"info", "import", "tile", "center", "reduce", "merge", "generate", "install", "uninstall",
                             "animate", "frame", "thumbnail"}) {
        // The overview lists each command, and each answers --help itself.
        EXPECT_NE(help.out.find(std::string("\n  ") + name + " "), std::string::npos) << name;
        const test::CommandResult own = Cli({name, "--help"});
        EXPECT_EQ(own.exitCode, 0) << name;
        // rfind with position 0 looks only at the start of the text, so a usage line further down
        // does not count.
        EXPECT_EQ(own.out.rfind(std::string("Usage: glimmerly-cli ") + name + " ", 0), 0u) << own.out;
        EXPECT_EQ(own.err, "") << name;
    }
}

// What was wrong, and where the help is: never the whole help, which would
// push that line out of sight.
TEST(ConventionsCli, AWrongCommandLineIsToldInTwoLines)
{
    struct Case {
        std::vector<std::string> args;
        std::string wrong;  // the first line
        std::string help;   // the command whose --help the second line names
    };
    const Case cases[] = {
        {{"bogus"}, "glimmerly-cli: unknown command \"bogus\"", "glimmerly-cli"},
        {{}, "glimmerly-cli: no command given", "glimmerly-cli"},
        {{"--bogus"}, "glimmerly-cli: unknown option --bogus", "glimmerly-cli"},
        {{"tile", "--bogus"}, "glimmerly-cli tile: unknown option --bogus", "glimmerly-cli tile"},
        {{"tile", "a.bmp"}, "glimmerly-cli tile: expects SRC and OUT", "glimmerly-cli tile"},
        // The command whose synopsis takes two lines still gets two in all.
        {{"generate", "out.bmp", "--colors"},
         "glimmerly-cli generate: option --colors needs a value",
         "glimmerly-cli generate"},
        {{"import", "a.png", "b.bmp", "--colors", "1"}, "", "glimmerly-cli import"},
    };
    for (const Case& c : cases) {
        const std::string what = ::testing::PrintToString(c.args);
        const test::CommandResult r = Cli(c.args);
        EXPECT_EQ(r.exitCode, 2) << what;
        EXPECT_EQ(r.out, "") << what;
        const std::string tryHelp = "Try '" + c.help + " --help' for more information.\n";
        if (c.wrong.empty()) {
            const auto firstEnd = r.err.find('\n');
            ASSERT_NE(firstEnd, std::string::npos) << what;
            EXPECT_EQ(r.err.rfind(c.help + ": ", 0), 0u) << r.err;
            EXPECT_EQ(r.err.substr(firstEnd + 1), tryHelp) << r.err;
        } else {
            EXPECT_EQ(r.err, c.wrong + "\n" + tryHelp) << what;
        }
    }
}

TEST(ThumbnailCli, WritesTheFirstFrameAtTheWidthAsked)
{
    test::TempDir dir;
    const LogoPicture picture = test::WriteAndLoad(dir.file("LOGO.SYS"), test::LogoLayout(200));
    struct Case {
        const char* size;
        int width;
    };
    for (const Case c : {Case{"128", 128}, Case{"256", 256}, Case{"1", 1}, Case{"640", 640}, Case{"1024", 640}}) {
        // The file manager's name for it, with no .PNG of ours.
        const std::string out = dir.file(std::string("thumb-") + c.size + ".tmp");
        const test::CommandResult r = Cli({"thumbnail", dir.file("LOGO.SYS"), out, c.size});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.out + r.err, "");
        EXPECT_EQ(test::ReadBytes(out), EncodeSmallFramePng(picture, 0, c.width)) << c.size;
    }
    EXPECT_EQ(EncodeSmallFramePng(picture, 0, 640), EncodeFramePng(picture, 0));
}

TEST(ThumbnailCli, ThePictureShrunkKeepsItsProportionAndColours)
{
    if (!test::HavePillow())
        GTEST_SKIP() << "Pillow (/usr/bin/python3 with python3-pil) reads the thumbnail";
    test::TempDir dir;
    const LogoPicture picture = test::WriteAndLoad(dir.file("LOGO.SYS"), test::LogoLayout(200));
    const std::string out = dir.file("small.png");
    ASSERT_EQ(Cli({"thumbnail", dir.file("LOGO.SYS"), out, "160"}).exitCode, 0);
    const test::PillowView view = test::ViewWithPillow(out, {0}, dir.file("dump"));
    ASSERT_EQ(view.error, "");
    EXPECT_EQ(view.format, "PNG");
    EXPECT_EQ(view.width, 160);
    EXPECT_EQ(view.height, 100);
    // Each pixel is the full picture's pixel at the middle of the 4x4 block it stands for.
    const std::vector<std::uint8_t> full = test::ExpectedRgb(picture, 0);
    ASSERT_EQ(view.rgb.size(), 1u);
    const std::vector<std::uint8_t>& small = view.rgb[0];
    ASSERT_EQ(small.size(), 160u * 100u * 3u);
    for (int y = 0; y < 100; y += 7)
        for (int x = 0; x < 160; x += 9)
            for (int k = 0; k < 3; ++k)
                ASSERT_EQ(small[static_cast<std::size_t>((y * 160 + x) * 3 + k)],
                          full[static_cast<std::size_t>(((y * 4 + 2) * 640 + x * 4 + 2) * 3 + k)])
                    << x << "," << y;
}

// A still start-up or shut-down screen is of the logo's type too: it gets
// the picture an animated logo of the same pixels and colours gets.
TEST(ThumbnailCli, AStillScreenIsDrawnAsItIs)
{
    test::TempDir dir;
    const LogoPicture animated = test::WriteAndLoad(dir.file("LOGO.SYS"), test::LogoLayout(200));
    for (const char* name : {"LOGOW.SYS", "LOGOS.SYS", "still-screen.bin"}) {
        test::WriteBmp(dir.file(name), test::LogoLayout(0));
        const std::string out = dir.file(std::string(name) + ".png");
        const test::CommandResult r = Cli({"thumbnail", dir.file(name), out, "256"});
        ASSERT_EQ(r.exitCode, 0) << name << ": " << r.err;
        EXPECT_EQ(r.out + r.err, "");
        EXPECT_EQ(test::ReadBytes(out), EncodeSmallFramePng(animated, 0, 256)) << name;
    }
}

TEST(ThumbnailCli, NoLogoNoThumbnail)
{
    test::TempDir dir;
    test::WriteBytes(dir.file("HIMEM.SYS"), {'M', 'Z', 0x90, 0, 3, 0});
    test::BitmapLayout wide;
    wide.width = 640;
    test::WriteBmp(dir.file("wide.sys"), wide);
    for (const char* name : {"HIMEM.SYS", "wide.sys", "missing.sys"}) {
        const test::CommandResult r = Cli({"thumbnail", dir.file(name), dir.file("out.png"), "128"});
        EXPECT_EQ(r.exitCode, 1) << name;
        EXPECT_NE(r.err.find(name), std::string::npos) << r.err;
        EXPECT_FALSE(std::filesystem::exists(dir.file("out.png"))) << name;
    }
    for (const char* size : {"0", "1025", "big"}) {
        const test::CommandResult r = Cli({"thumbnail", dir.file("HIMEM.SYS"), dir.file("out.png"), size});
        EXPECT_EQ(r.exitCode, 2) << size;
    }
}

}  // namespace
}  // namespace glimmerly
