// SPDX-License-Identifier: GPL-3.0-or-later
// The 4:3 picture on a screen: the largest 4:3 rectangle, centred; whole
// enlargements exact; the smooth last step mixing only across the edge of
// two stored pixels, and never more than two screen pixels wide.
#include <gtest/gtest.h>

#include "fixtures/logo_views.h"
#include "preview/sharp_scale.h"

namespace glimmerly {
namespace {

TEST(LargestFourByThree, FitsTheScreenAndIsCentred)
{
    struct Case {
        int width, height;
        ScreenRect rect;
    };
    for (const Case& c :
         {Case{1920, 1080, {240, 0, 1440, 1080}}, Case{1600, 1200, {0, 0, 1600, 1200}},
          Case{1280, 1024, {0, 32, 1280, 960}}, Case{640, 400, {53, 0, 533, 399}}, Case{800, 600, {0, 0, 800, 600}}})
        EXPECT_EQ(LargestFourByThree(c.width, c.height), c.rect) << c.width << "x" << c.height;
}

std::vector<std::uint32_t> Scaled(const LogoPicture& picture, std::uint64_t tick, int width, int height)
{
    const SharpScaler scaler(width, height);
    std::vector<std::uint32_t> out(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    scaler.paint(picture, ToRgb32(picture.paletteAt(tick)), out);
    return out;
}

TEST(SharpScaler, AtFiveByThreeEachPixelIsRepeatedExactly)
{
    test::TempDir dir;
    const LogoPicture tall = test::WriteAndLoad(dir.file("logo.SYS"), test::LogoLayout(200), ScreenShape::Monitor4x3);
    for (const std::uint64_t tick : {0u, 13u}) {
        const Rgb32Table table = ToRgb32(tall.paletteAt(tick));
        const std::vector<std::uint32_t> out = Scaled(tall, tick, 1600, 1200);
        for (std::size_t i = 0; i < out.size(); ++i)
            ASSERT_EQ(out[i], table[tall.pixels[i]]) << "pixel " << i << " at tick " << tick;
    }
}

// Left half of the logo in one colour, right half in another, an edge
// across too: on the 1440x1080 rectangle of a 1920x1080 screen, a row
// changes colour over at most two mixed pixels (the smooth step enlarges by
// less than 2), and so does a column.
TEST(SharpScaler, TheSmoothStepMixesOnlyAtAnEdgeAndAtMostTwoPixelsWide)
{
    test::TempDir dir;
    test::BitmapLayout spec = test::LogoLayout(255);
    spec.color = [](int i) { return i == 1 ? RgbQuad{0, 0, 0, 0} : RgbQuad{200, 100, 50, 0}; };
    spec.pixel = [](int x, int y) -> std::uint8_t { return x < 160 && y >= 200 ? 1 : 2; };
    const LogoPicture picture = test::WriteAndLoad(dir.file("halves.SYS"), spec);
    const std::vector<std::uint32_t> out = Scaled(picture, 0, 1440, 1080);
    const std::uint32_t dark = 0xFF000000u, light = 0xFF3264C8u;
    const auto at = [&](int x, int y) { return out[static_cast<std::size_t>(y) * 1440 + static_cast<std::size_t>(x)]; };
    for (const int y : {0, 300, 500}) {
        int mixed = 0;
        for (int x = 0; x < 1440; ++x) {
            const std::uint32_t c = at(x, y);
            mixed += c != dark && c != light;
            if (x < 715) {
                ASSERT_EQ(c, dark) << x << "," << y;
            } else if (x > 724) {
                ASSERT_EQ(c, light) << x << "," << y;
            }
        }
        EXPECT_LE(mixed, 2) << "row " << y;
    }
    int mixed = 0;
    for (int y = 0; y < 1080; ++y)
        mixed += at(100, y) != dark && at(100, y) != light;
    EXPECT_LE(mixed, 2);
    EXPECT_EQ(at(100, 0), dark);
    EXPECT_EQ(at(100, 1079), light);
}

}  // namespace
}  // namespace glimmerly
