// SPDX-License-Identifier: GPL-3.0-or-later
// glimmerly-cli import --fit --shape: a circle drawn on a square picture
// stays a circle on the screen the fit was for, and --shape asks for --fit.
#include <gtest/gtest.h>

#include <algorithm>

#include "fixtures/bmp_builder.h"
#include "fixtures/pictures.h"
#include "fixtures/run_command.h"
#include "import/fit_to_logo.h"

namespace glimmerly {
namespace {

test::CommandResult Cli(std::vector<std::string> args)
{
    args.insert(args.begin(), test::CliPath());
    return test::RunCommand(args);
}

// A white disc of radius 250 in the middle of a black 600x600 picture.
RgbaPicture Circle()
{
    RgbaPicture p;
    p.width = 600;
    p.height = 600;
    p.rgba.resize(600u * 600u * 4u);
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 600; ++x) {
            const double dx = x + 0.5 - 300, dy = y + 0.5 - 300;
            const std::uint8_t v = dx * dx + dy * dy <= 250.0 * 250.0 ? 255 : 0;
            std::uint8_t* px = p.rgba.data() + (static_cast<std::size_t>(y) * 600 + static_cast<std::size_t>(x)) * 4;
            px[0] = px[1] = px[2] = v;
            px[3] = 255;
        }
    return p;
}

// The disc's width and height in logo pixels: the span of bright pixels.
std::pair<int, int> DiscSize(const test::IndexedFile& logo)
{
    int left = logo.width, right = -1, top = logo.height, bottom = -1;
    for (int y = 0; y < logo.height; ++y)
        for (int x = 0; x < logo.width; ++x) {
            const auto c = logo.color(x, y);
            if (c[0] + c[1] + c[2] < 3 * 128)
                continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    return {right - left + 1, bottom - top + 1};
}

TEST(FitShapeCli, ACircleFittedForAFourByThreeMonitorIsRoundThere)
{
    test::TempDir dir;
    test::WritePng(dir.file("circle.png"), Circle());
    const test::CommandResult r =
        Cli({"import", dir.file("circle.png"), dir.file("TALL.BMP"), "--fit", "--shape", "4:3"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const test::IndexedFile logo = test::ReadIndexedFile(dir.file("TALL.BMP"));
    ASSERT_EQ(logo.width, 320);
    ASSERT_EQ(logo.height, 400);
    const auto [width, height] = DiscSize(logo);
    // On a 4:3 monitor each logo pixel is 5 wide and 3 tall, at 640x400 2 and 1.
    const double atFourByThree = 5.0 * width / (3.0 * height);
    const double at640x400 = 2.0 * width / height;
    EXPECT_NEAR(atFourByThree, 1.0, 0.02) << width << "x" << height;
    EXPECT_NEAR(at640x400, 1.2, 0.024) << width << "x" << height;

    // The default fit is for 640x400, where the disc is round instead.
    ASSERT_EQ(Cli({"import", dir.file("circle.png"), dir.file("WIDE.BMP"), "--fit"}).exitCode, 0);
    const auto [wideWidth, wideHeight] = DiscSize(test::ReadIndexedFile(dir.file("WIDE.BMP")));
    EXPECT_NEAR(2.0 * wideWidth / wideHeight, 1.0, 0.02) << wideWidth << "x" << wideHeight;
    ASSERT_EQ(Cli({"import", dir.file("circle.png"), dir.file("SAME.BMP"), "--fit", "--shape", "640x400"}).exitCode, 0);
    EXPECT_EQ(test::ReadBytes(dir.file("SAME.BMP")), test::ReadBytes(dir.file("WIDE.BMP")));
}

TEST(FitShapeCli, TheShapeNeedsFitAndOneOfItsTwoNames)
{
    test::TempDir dir;
    test::WritePng(dir.file("circle.png"), Circle());
    for (const std::vector<std::string>& extra :
         {std::vector<std::string>{"--shape", "4:3"}, {"--fit", "--shape", "4x3"}, {"--fit", "--shape"}}) {
        std::vector<std::string> args = {"import", dir.file("circle.png"), dir.file("OUT.BMP")};
        args.insert(args.end(), extra.begin(), extra.end());
        const test::CommandResult r = Cli(args);
        EXPECT_EQ(r.exitCode, 2) << extra.back();
        EXPECT_NE(r.err.find("Try 'glimmerly-cli import --help'"), std::string::npos) << r.err;
    }
}

TEST(FitToLogo, ForAFourByThreeMonitorFitsInto1600x1200ThenTakesAFifthAndAThird)
{
    struct Case {
        std::int32_t width, height;
        LogoFit expected;
    };
    for (const Case& c : {Case{1600, 1200, {0, 0, 320, 400}},   // shown exactly as it is
                          Case{600, 600, {40, 0, 240, 400}},    // square: 1200x1200 seen
                          Case{1600, 600, {0, 100, 320, 200}},  // wider than 4:3: bands above and below
                          Case{16384, 1, {0, 199, 320, 1}}}) {
        const LogoFit f = FitToLogo(c.width, c.height, ScreenShape::Monitor4x3);
        EXPECT_EQ(std::tie(f.left, f.top, f.width, f.height),
                  std::tie(c.expected.left, c.expected.top, c.expected.width, c.expected.height))
            << c.width << "x" << c.height;
    }
}

}  // namespace
}  // namespace glimmerly
