// SPDX-License-Identifier: GPL-3.0-or-later
// The theme's files: its names, the band of rows that moves, the multiples
// the memory bound lets through, and a folder that appears whole or not at all.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

#include "fixtures/bmp_builder.h"
#include "fixtures/logo_views.h"
#include "platform/io_error.h"
#include "plymouth/theme_name.h"
#include "plymouth/theme_writer.h"

namespace glimmerly {
namespace {

TEST(ThemeNameTest, OnlyNamesThatCanReachTheThemeChooserSafely)
{
    struct Case {
        const char* name;
        bool accepted;
    };
    const Case cases[] = {
        {"win95", true},
        {"my-logo-2", true},
        {"", false},
        {"-r", false},  // the chooser's --reset
        {"logo-", false},
        {"default", false},
        {"Logo", false},
        {"a/b", false},
        {"a b", false},
        {"a&b", false},  // sed's replacement
        {"a\\1", false},
        {"\xc3\xa9t\xc3\xa9", false},
        {"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", true},  // 64
        {"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(!ThemeNameProblem(c.name).has_value(), c.accepted) << c.name;
    // A refused name is shown with its control characters written out.
    EXPECT_NE(ThemeNameProblem("a\nb")->find("not \"a\\nb\""), std::string::npos) << *ThemeNameProblem("a\nb");
}

TEST(ThemeNameTest, ProposedFromTheLogosFileName)
{
    const std::pair<const char*, const char*> cases[] = {
        {"/home/u/LOGO.SYS", "logo"},
        {"My Logo (2).sys", "my-logo-2"},
        {"--x--.sys", "x"},
        {"\xc3\xa9t\xc3\xa9.sys", "t"},
        {"....sys", "glimmerly-logo"},
        {"default.sys", "glimmerly-logo"},
        {"/tmp/win_95-boot.SYS", "win-95-boot"},
    };
    for (const auto& [path, expected] : cases) {
        EXPECT_EQ(ThemeNameFor(path), expected) << path;
        EXPECT_FALSE(ThemeNameProblem(ThemeNameFor(path))) << path;
    }
}

namespace fs = std::filesystem;

std::string TextOf(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A still picture in entries 0..199 around a 50x20 band (stored rows 100
// to 119, so rows 280 to 299 from the top) in the cycled entries 247..255.
test::BitmapLayout Band247()
{
    test::BitmapLayout spec = test::LogoLayout(247);
    spec.pixel = [](int x, int y) -> std::uint8_t {
        if (x >= 50 && x < 100 && y >= 100 && y < 120)
            return static_cast<std::uint8_t>(247 + (x + y) % 9);
        return static_cast<std::uint8_t>((x * 3 + y * 5 + (x * y) % 7) % 200);
    };
    return spec;
}

struct PngSize {
    long long width = 0;
    long long height = 0;
};

// The size a PNG's header states, which is what Plymouth decodes it to.
PngSize SizeOf(const std::string& path)
{
    const std::vector<std::uint8_t> bytes = test::ReadBytes(path);
    const auto big = [&](std::size_t at) {
        return (static_cast<long long>(bytes.at(at)) << 24) | (bytes.at(at + 1) << 16) | (bytes.at(at + 2) << 8) |
               bytes.at(at + 3);
    };
    return {big(16), big(20)};
}

// Rows [top, top + rows) of an RGB picture `width` wide, each pixel
// repeated k times across and down.
std::vector<std::uint8_t> RowsEnlarged(const std::vector<std::uint8_t>& rgb, int width, int top, int rows, int k)
{
    std::vector<std::uint8_t> out;
    for (int y = 0; y < rows * k; ++y) {
        const std::size_t row = static_cast<std::size_t>(top + y / k) * static_cast<std::size_t>(width) * 3;
        for (int x = 0; x < width * k; ++x)
            for (int c = 0; c < 3; ++c)
                out.push_back(rgb[row + static_cast<std::size_t>(x / k) * 3 + static_cast<std::size_t>(c)]);
    }
    return out;
}

std::vector<std::uint8_t> PillowRgb(const std::string& path)
{
    const test::PillowView view = test::ViewWithPillow(path, {0}, path + ".rgb");
    EXPECT_EQ(view.error, "") << path;
    return view.rgb.empty() ? std::vector<std::uint8_t>{} : view.rgb[0];
}

TEST(ThemeWriterTest, TheStillPictureAndTheMovingBandAreTheFramesOwnPixels)
{
    test::TempDir dir;
    const std::string logo = dir.file("logo.sys");
    const LogoPicture picture = test::WriteAndLoad(logo, Band247());
    ThemeRequest request;
    request.logoPath = logo;
    request.name = "band";
    const ThemeWritten written = WritePlymouthTheme(request, dir.file("themes"));
    EXPECT_EQ(written.folder, dir.file("themes/band"));
    EXPECT_EQ(written.ticks, 9);
    const std::string theme = dir.file("themes/band/");
    const std::string script = TextOf(theme + "band.script");
    for (const char* line : {"logo.ticks = 9;", "logo.band_top = 280;", "logo.band_rows = 20;", "logo.still = 1;",
                             "logo.max_multiple = 5;", "fill_four_by_three = 0;"})
        EXPECT_NE(script.find(line), std::string::npos) << line;
    EXPECT_NE(TextOf(theme + "band.plymouth").find("ModuleName=script\n"), std::string::npos);

    EXPECT_EQ(test::FirstPixelDifference(PillowRgb(theme + "logo-1.png"), test::ExpectedRgb(picture, 0)), "");
    for (const int tick : {0, 4, 8}) {
        SCOPED_TRACE(tick);
        const std::vector<std::uint8_t> frame = test::ExpectedRgb(picture, static_cast<std::uint64_t>(tick));
        for (const int k : {1, 2}) {
            const std::string band = theme + "logo-" + std::to_string(k) + "-" + std::to_string(tick) + ".png";
            EXPECT_EQ(test::FirstPixelDifference(PillowRgb(band), RowsEnlarged(frame, 640, 280, 20, k)), "") << k;
        }
    }
    EXPECT_EQ(test::FirstPixelDifference(PillowRgb(theme + "logo-3.png"),
                                         RowsEnlarged(test::ExpectedRgb(picture, 0), 640, 0, 400, 3)),
              "");

    // What Plymouth holds at once at each multiple: the still picture and two
    // bands, the one shown and the next. The largest multiple written keeps
    // within the bound; one more would not.
    for (int k = 1; k <= 5; ++k) {
        SCOPED_TRACE(k);
        const PngSize still = SizeOf(theme + "logo-" + std::to_string(k) + ".png");
        const PngSize band = SizeOf(theme + "logo-" + std::to_string(k) + "-0.png");
        EXPECT_EQ(still.width, 640 * k);
        EXPECT_EQ(still.height, 400 * k);
        EXPECT_EQ(band.height, 20 * k);
        EXPECT_LE(4 * (still.width * still.height + 2 * band.width * band.height), kDecodedImageBudget);
    }
    EXPECT_GT(4LL * (3840 * 2400 + 2 * 3840 * 120), kDecodedImageBudget);
    EXPECT_FALSE(fs::exists(theme + "logo-6.png"));
    // Nine ticks at five multiples, their stills, the two text files and the
    // black pixel behind text.
    EXPECT_EQ(written.files, 5 * 10 + 3);
}

TEST(ThemeWriterTest, TheBootImagesRoomLeavesOutTheLargestMultiples)
{
    // Rings over the whole picture through 246 steps: every step is a whole
    // picture. Four multiples would fit Plymouth's memory (two 2560x1600
    // pictures), but not the boot image's room.
    test::TempDir dir;
    test::BitmapLayout spec = test::LogoLayout(10);
    spec.pixel = [](int x, int y) {
        const double d = std::hypot(2.0 * (x - 160), y - 200);
        return static_cast<std::uint8_t>(10 + static_cast<int>(d / 2) % 246);
    };
    test::WriteAndLoad(dir.file("rings.sys"), spec);
    EXPECT_LE(4LL * 2 * 2560 * 1600, kDecodedImageBudget);
    ThemeRequest request;
    request.logoPath = dir.file("rings.sys");
    request.name = "rings";
    const ThemeWritten written = WritePlymouthTheme(request, dir.path());
    const std::string script = TextOf(dir.file("rings/rings.script"));
    const auto at = script.find("logo.max_multiple = ");
    ASSERT_NE(at, std::string::npos);
    const int multiple = std::stoi(script.substr(at + 20));
    EXPECT_GE(multiple, 1);
    EXPECT_LT(multiple, 4);
    long long bytes = 0;
    for (const auto& e : fs::directory_iterator(dir.file("rings")))
        bytes += static_cast<long long>(e.file_size());
    EXPECT_LE(bytes, kThemeByteBudget);
    // Every step of every multiple the script names is there, and no other.
    EXPECT_EQ(written.files, 246 * multiple + 3);
    EXPECT_TRUE(fs::exists(dir.file("rings/logo-" + std::to_string(multiple) + "-245.png")));
    EXPECT_FALSE(fs::exists(dir.file("rings/logo-" + std::to_string(multiple + 1) + "-0.png")));
}

TEST(ThemeWriterTest, ALogoThatNeverChangesIsOnePicturePerMultiple)
{
    test::TempDir dir;
    const std::string logo = dir.file("still.sys");
    test::WriteAndLoad(logo, test::LogoLayout(255));
    ThemeRequest request;
    request.logoPath = logo;
    request.name = "still";
    const ThemeWritten written = WritePlymouthTheme(request, dir.path());
    EXPECT_EQ(written.ticks, 1);
    const std::string script = TextOf(dir.file("still/still.script"));
    EXPECT_NE(script.find("logo.ticks = 1;"), std::string::npos);
    EXPECT_NE(script.find("logo.still = 0;"), std::string::npos);
    EXPECT_NE(script.find("logo.max_multiple = 5;"), std::string::npos);
    EXPECT_TRUE(fs::exists(dir.file("still/logo-5-0.png")));
    EXPECT_FALSE(fs::exists(dir.file("still/logo-1.png")));
    EXPECT_FALSE(fs::exists(dir.file("still/logo-1-1.png")));
}

TEST(ThemeWriterTest, OnAFourByThreeMonitorPlymouthScalesWithinTheBound)
{
    test::TempDir dir;
    const std::string logo = dir.file("logo.sys");
    test::WriteAndLoad(logo, Band247());
    ThemeRequest request;
    request.logoPath = logo;
    request.name = "monitor";
    request.shape = ScreenShape::Monitor4x3;
    WritePlymouthTheme(request, dir.path());
    const std::string script = TextOf(dir.file("monitor/monitor.script"));
    EXPECT_NE(script.find("fill_four_by_three = 1;"), std::string::npos);
    EXPECT_NE(script.find("logo.band_top = 840;"), std::string::npos);  // 280 rows, each 3 tall
    EXPECT_NE(script.find("logo.band_rows = 60;"), std::string::npos);
    const PngSize still = SizeOf(dir.file("monitor/logo-1.png"));
    EXPECT_EQ(still.width, 1600);
    EXPECT_EQ(still.height, 1200);
    EXPECT_FALSE(fs::exists(dir.file("monitor/logo-2.png")));
    // The area Plymouth may scale to: with the 1600x1200 file held while it
    // is scaled, the scaled still picture and two scaled bands fit the bound.
    const auto at = script.find("logo.largest_area = ");
    ASSERT_NE(at, std::string::npos);
    const long long area = std::stoll(script.substr(at + 20));
    EXPECT_LE(4LL * 1600 * 1200 + 4 * area + 2 * 4 * area * 60 / 1200, kDecodedImageBudget);
    EXPECT_GT(area, 1920LL * 1440);  // a 1440-line screen is filled
}

TEST(ThemeWriterTest, ARefusedScreenOrAForeignFolderLeavesNothingBehind)
{
    test::TempDir dir;
    const std::string logo = dir.file("logo.sys");
    test::WriteAndLoad(logo, Band247());
    test::BitmapLayout small;
    small.width = 100;
    small.height = 100;
    test::WriteBmp(dir.file("small.bmp"), small);
    fs::create_directory(dir.file("out"));

    ThemeRequest request;
    request.logoPath = logo;
    request.name = "boot";
    request.waitPath = dir.file("small.bmp");
    EXPECT_THROW(WritePlymouthTheme(request, dir.file("out")), ThemeRefusal);
    EXPECT_TRUE(fs::is_empty(dir.file("out")));

    request.waitPath.clear();
    fs::create_directory(dir.file("out/boot"));
    test::WriteBytes(dir.file("out/boot/boot.plymouth"), {'[', 'x', ']'});
    EXPECT_THROW(WritePlymouthTheme(request, dir.file("out")), ThemeRefusal);
    EXPECT_EQ(test::ReadBytes(dir.file("out/boot/boot.plymouth")), (std::vector<std::uint8_t>{'[', 'x', ']'}));

    // A link of that name, even one that leads nowhere, is no theme either.
    fs::remove_all(dir.file("out/boot"));
    fs::create_symlink(dir.file("nowhere"), dir.file("out/boot"));
    EXPECT_THROW(WritePlymouthTheme(request, dir.file("out")), ThemeRefusal);
    EXPECT_TRUE(fs::is_symlink(dir.file("out/boot")));
    EXPECT_FALSE(fs::exists(dir.file("nowhere")));

    // A folder that cannot be written into: the IoError names the theme.
    fs::remove_all(dir.file("out/boot"));
    fs::permissions(dir.file("out"), fs::perms::owner_read | fs::perms::owner_exec);
    if (::access(dir.file("out").c_str(), W_OK) != 0) {  // root writes anyway
        EXPECT_THROW(WritePlymouthTheme(request, dir.file("out")), IoError);
    }
    fs::permissions(dir.file("out"), fs::perms::owner_all);
    EXPECT_TRUE(fs::is_empty(dir.file("out")));
}

}  // namespace
}  // namespace glimmerly
