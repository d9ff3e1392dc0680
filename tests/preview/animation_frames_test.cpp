// SPDX-License-Identifier: GPL-3.0-or-later
// The frames of an exported cycle, drawn one over the other as a GIF viewer
// draws them, give the picture at every tick; and later frames carry only
// the rectangle that changed, transparent where a pixel keeps its colour.
#include <gtest/gtest.h>

#include <algorithm>

#include "preview/animation_frames.h"
#include "fixtures/logo_views.h"

namespace glimmerly {
namespace {

// Draws `frame` over `canvas` (width x height RGB): transparent pixels leave it be.
void DrawOver(std::vector<std::uint8_t>& canvas, int width, int height, const AnimationFrame& frame)
{
    ASSERT_GE(frame.left, 0);
    ASSERT_GE(frame.top, 0);
    ASSERT_LE(frame.left + frame.width, width);
    ASSERT_LE(frame.top + frame.height, height);
    ASSERT_EQ(frame.pixels.size(), static_cast<std::size_t>(frame.width * frame.height));
    for (int y = 0; y < frame.height; ++y)
        for (int x = 0; x < frame.width; ++x) {
            const std::uint8_t p = frame.pixels[static_cast<std::size_t>(y * frame.width + x)];
            ASSERT_LT(p, frame.colors.size());
            if (frame.transparent && p == *frame.transparent)
                continue;
            const RgbQuad& c = frame.colors[p];
            const auto at = static_cast<std::size_t>(((frame.top + y) * width + frame.left + x) * 3);
            canvas[at] = c.rgbRed;
            canvas[at + 1] = c.rgbGreen;
            canvas[at + 2] = c.rgbBlue;
        }
}

void ExpectFramesComposeThePicture(const LogoPicture& picture)
{
    std::vector<std::uint8_t> canvas(static_cast<std::size_t>(picture.width * picture.height * 3));
    const AnimationFrames frames(picture);
    ASSERT_EQ(frames.count(), picture.cycleLength());
    for (std::uint64_t tick = 0; tick < static_cast<std::uint64_t>(picture.cycleLength()); ++tick) {
        const AnimationFrame frame = frames.frame(tick);
        const std::size_t size = frame.colors.size();
        EXPECT_TRUE(size >= 2 && size <= 256 && (size & (size - 1)) == 0) << size << " colours at tick " << tick;
        DrawOver(canvas, picture.width, picture.height, frame);
        ASSERT_EQ(test::FirstPixelDifference(canvas, test::ExpectedRgb(picture, tick)), "") << "tick " << tick;
    }
}

// Index 0 everywhere but a band of 100x20 shown pixels in the cycled
// entries 247..255, with a 20x5 hole of still index 3 inside it.
test::BitmapLayout SmallBand(std::function<RgbQuad(int)> color = {})
{
    test::BitmapLayout spec = test::LogoLayout(247);
    if (color)
        spec.color = std::move(color);
    spec.pixel = [](int x, int y) -> std::uint8_t {
        if (x < 50 || x >= 100 || y < 100 || y >= 120)
            return 0;
        if (x >= 60 && x < 70 && y >= 105 && y < 110)
            return 3;
        return static_cast<std::uint8_t>(247 + (x + y) % 9);
    };
    return spec;
}

TEST(AnimationFrames, LaterFramesCarryOnlyTheBandAndLeaveItsHoleTransparent)
{
    test::TempDir dir;
    const LogoPicture picture = test::WriteAndLoad(dir.file("band.SYS"), SmallBand());
    const AnimationFrame first = AnimationFrames(picture).frame(0);
    EXPECT_EQ(first.width, 640);
    EXPECT_EQ(first.height, 400);
    EXPECT_FALSE(first.transparent);
    // Index 0, the band's nine entries and the hole's index 3: 11 colours
    // in a table of 16, so 4-bit codes rather than 8.
    EXPECT_EQ(first.colors.size(), 16u);
    for (const std::size_t index : {0u, 3u, 247u, 255u})
        EXPECT_NE(std::find(first.colors.begin(), first.colors.end(), picture.palette[index]), first.colors.end())
            << index;
    for (std::uint64_t tick = 1; tick < 9; ++tick) {
        const AnimationFrame f = AnimationFrames(picture).frame(tick);
        EXPECT_EQ(f.left, 100);
        EXPECT_EQ(f.top, 280);  // stored rows 100..119 are shown rows 299..280
        EXPECT_EQ(f.width, 100);
        EXPECT_EQ(f.height, 20);
        ASSERT_TRUE(f.transparent);
        EXPECT_EQ(f.colors.size(), 16u);  // the 9 band colours and the transparent entry
        const int holeLeft = 120 - f.left, holeTop = 399 - 109 - f.top;
        EXPECT_EQ(f.pixels[static_cast<std::size_t>(holeTop * f.width + holeLeft)], *f.transparent);
        EXPECT_NE(f.pixels[0], *f.transparent);
    }
    ExpectFramesComposeThePicture(picture);
}

TEST(AnimationFrames, EqualColoursShareOneEntry)
{
    test::TempDir dir;
    // The band's nine entries alternate between two colours, so entry 255
    // (B, then 247's B) keeps its colour at the first tick.
    const LogoPicture picture =
        test::WriteAndLoad(dir.file("two.SYS"), SmallBand([](int i) {
                               return i % 2 == 0 ? RgbQuad{10, 20, 30, 0} : RgbQuad{200, 0, 200, 0};
                           }));
    EXPECT_EQ(AnimationFrames(picture).frame(1).colors.size(), 4u);
    ExpectFramesComposeThePicture(picture);
}

TEST(AnimationFrames, ATickThatChangesNoColourIsOneTransparentPixel)
{
    test::TempDir dir;
    const LogoPicture picture = test::WriteAndLoad(dir.file("still.SYS"), SmallBand([](int i) {
                                                       return i >= 247 ? RgbQuad{1, 2, 3, 0} : RgbQuad{};
                                                   }));
    for (std::uint64_t tick = 1; tick < 9; ++tick) {
        const AnimationFrame f = AnimationFrames(picture).frame(tick);
        EXPECT_EQ(f.width * f.height, 1);
        ASSERT_TRUE(f.transparent);
        EXPECT_EQ(f.pixels, std::vector<std::uint8_t>{*f.transparent});
    }
    ExpectFramesComposeThePicture(picture);
}

TEST(AnimationFrames, AllTwoHundredFiftySixColoursChangingLeaveNoRoomForTransparency)
{
    test::TempDir dir;
    const LogoPicture picture = test::WriteAndLoad(dir.file("all.SYS"), test::LogoLayout(256));
    const AnimationFrame f = AnimationFrames(picture).frame(1);
    EXPECT_FALSE(f.transparent);
    EXPECT_EQ(f.width, 640);
    EXPECT_EQ(f.height, 400);
    EXPECT_EQ(f.colors.size(), 256u);
    EXPECT_TRUE(f.rankedPixels);
    EXPECT_EQ(f.pixels, picture.pixels);
    ExpectFramesComposeThePicture(picture);
}

TEST(AnimationFrames, OnAFourByThreeMonitorTheBandIsCutOutOfTheLargerPicture)
{
    test::TempDir dir;
    const LogoPicture picture = test::WriteAndLoad(dir.file("band.SYS"), SmallBand(), ScreenShape::Monitor4x3);
    const AnimationFrame first = AnimationFrames(picture).frame(0);
    EXPECT_EQ(first.width, 1600);
    EXPECT_EQ(first.height, 1200);
    const AnimationFrame f = AnimationFrames(picture).frame(1);
    EXPECT_EQ(f.left, 250);
    EXPECT_EQ(f.top, 840);  // shown rows 280..299 at 640x400, three times as tall
    EXPECT_EQ(f.width, 250);
    EXPECT_EQ(f.height, 60);
    ExpectFramesComposeThePicture(picture);
}

TEST(AnimationFrames, AFrameWithoutStillPixelsSpendsNoEntryOnTransparency)
{
    test::TempDir dir;
    // Every index in the band cycles, and the band is all the frame holds:
    // its nine colours fit a table of 16 without a transparent entry, and
    // the same band with a still hole needs one.
    test::BitmapLayout spec = SmallBand();
    spec.pixel = [](int x, int y) -> std::uint8_t {
        if (x < 50 || x >= 100 || y < 100 || y >= 120)
            return 0;
        return static_cast<std::uint8_t>(247 + (x + y) % 9);
    };
    const LogoPicture picture = test::WriteAndLoad(dir.file("band.SYS"), spec);
    const AnimationFrame f = AnimationFrames(picture).frame(1);
    EXPECT_FALSE(f.transparent);
    EXPECT_EQ(f.colors.size(), 16u);
    ExpectFramesComposeThePicture(picture);
}

TEST(AnimationFrames, EveryIndexOnTheScreenComposesRightForOtherFirstEntries)
{
    test::TempDir dir;
    for (const std::int32_t important : {1, 200, 255}) {
        SCOPED_TRACE(important);
        ExpectFramesComposeThePicture(test::WriteAndLoad(dir.file("logo.SYS"), test::LogoLayout(important)));
    }
}

}  // namespace
}  // namespace glimmerly
