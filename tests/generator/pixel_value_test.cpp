// SPDX-License-Identifier: GPL-3.0-or-later
// The shapes at points worked out by hand, and properties every pixel of
// every shape must have.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "generator/gen_settings.h"
#include "generator/pixel_value.h"
#include "generator/random_below.h"

namespace glimmerly {
namespace {

// The fields run N, W, R, C, while PixelValue takes R, C, shape, direction, N, W. Rows are filled
// by position, so a swapped pair would compile and test another point.
struct PixelCase {
    const char* what;
    int shape;
    int direction;
    std::int32_t N, W, R, C;
    std::int32_t colorNumber;
};

// Distances are taken from the centre at R = 200, C = 160, with columns counted double. The corner
// is thus 320 across and 200 down, and 320 * 320 + 200 * 200 = 142400. Its band v = 60 gives 64 -
// 60 = 4 outward and 60 + 1 = 61 inward.
TEST(PixelValue, HandWorkedPoints)
{
    // Direction 1 gives v + 1, direction 0 gives N - v.
    const std::vector<PixelCase> cases = {
        {"circle centre", shCircle, 0, 64, 2, 200, 160, 64},
        {"circle corner: sqrt(142400) = 377.36 -> 377 div 2 = 188 mod 64 = 60", shCircle, 0, 64, 2, 0, 0, 4},
        {"circle corner, inward", shCircle, 1, 64, 2, 0, 0, 61},
        {"spinner centre: angle 0", shSpinner, 1, 4, 1, 200, 160, 1},
        {"spinner above the centre: 6 mod 4", shSpinner, 1, 4, 1, 300, 160, 3},
        {"spinner left edge: angle pi, 8 mod 4", shSpinner, 1, 4, 1, 200, 0, 1},
        {"spinner above the centre, outward", shSpinner, 0, 4, 1, 300, 160, 2},
        {"spinner above, 64 colours: 96 mod 64", shSpinner, 1, 64, 1, 300, 160, 33},
        {"sine bottom left: sin(-pi) rounds to 0, 400 mod 64", shSine, 1, 64, 1, 0, 0, 17},
        {"sine at X = -160: 200 sin(-pi/2) = -200", shSine, 1, 64, 1, 10, 80, 19},
        {"brocade: 3*3*10 div 2 = 45", shBrocade, 1, 64, 2, 3, 5, 46},
        {"diag stripes: 2*10 + 3", shDiagStripes, 1, 64, 1, 3, 10, 24},
        {"diamond corner: 320 + 200 = 520 div 4 = 130 mod 64", shDiamond, 1, 64, 4, 0, 0, 3},
        {"ellipse left edge: 160 picture pixels", shEllipse, 1, 64, 1, 200, 0, 33},
        {"half-circle bottom middle: 400 below the centre", shHalfCircle, 1, 64, 1, 0, 160, 17},
        {"horz stripes top row: 399 div 8", shHorzStripes, 1, 64, 8, 399, 5, 50},
        {"horz waves: 100 + 14 = 114 mod 64", shHorzWaves, 1, 64, 1, 10, 7, 51},
        {"moire: sqrt(4) * 6 = 12", shMoire, 1, 64, 1, 4, 3, 13},
        {"rectangle: max(100, 5*300 div 8 = 187) mod 64", shRectangle, 1, 64, 1, 100, 10, 60},
        {"spiral above the centre: 100 + 1.5 * 64", shSpiral, 1, 64, 1, 300, 160, 5},
        {"square corner: 320 div 8 = 40", shSquare, 1, 64, 8, 0, 0, 41},
        {"vert stripes right column: 319 div 8", shVertStripes, 1, 64, 8, 0, 319, 40},
        {"vert waves: 200 + 3 = 203 mod 64", shVertWaves, 1, 64, 1, 3, 10, 12},
        {"mandelbrot c = 0.8: escapes after 3 steps", shMandelbrot, 0, 64, 1, 200, 0, 3},
        {"mandelbrot c = -0.6: never escapes", shMandelbrot, 0, 64, 1, 200, 160, 64},
        {"mandelbrot bottom left: 2 steps", shMandelbrot, 0, 64, 1, 0, 0, 2},
        {"mandel II bottom left: 5 steps", shMandelII, 0, 64, 1, 0, 0, 5},
        {"mandel II middle: 9 steps", shMandelII, 0, 64, 1, 200, 100, 9},
        {"unknown shape: one band", 20, 0, 64, 1, 123, 45, 64},
        {"no shape chosen, inward", -1, 1, 64, 1, 123, 45, 1},
        {"no direction chosen runs inward", shCircle, -1, 64, 2, 0, 0, 61},
    };
    for (const PixelCase& c : cases)
        EXPECT_EQ(PixelValue(c.R, c.C, c.shape, c.direction, c.N, c.W), c.colorNumber) << c.what;
}

TEST(MandelValue, CountsStepsUntilEscapeOrLimit)
{
    EXPECT_EQ(MandelValue(-0.8L, 0, 64), 61);  // 3 steps
    EXPECT_EQ(MandelValue(-2.1L, 0, 64), 63);  // |z|^2 = 4.41 after the first step
    EXPECT_EQ(MandelValue(-2.0L, 0, 64), 63);  // exactly 4 counts as escaped
    EXPECT_EQ(MandelValue(0.6L, 0, 64), 0);    // inside the set: the limit N
    EXPECT_EQ(MandelValue(0.6L, 0, 4), 0);
    EXPECT_EQ(MandelValue(0, 1.9L, 64), 62);  // z1 = -1.9i, z2 = -3.61 - 1.9i
}

// Every shape, both directions: colour numbers stay in 1..N and the two
// directions mirror each other (N - v against v + 1).
TEST(PixelValue, EveryPixelInRangeAndDirectionsMirror)
{
    for (int shape = 0; shape < kShapeCount; ++shape) {
        for (const auto& [N, W] : std::vector<std::pair<int, int>>{{4, 1}, {64, 8}, {36, 3}}) {
            // Bad pixels are counted and reported once per shape and setting, since an EXPECT for
            // each of the 128000 pixels could flood the output.
            int bad = 0;
            for (std::int32_t R = 0; R < 400; ++R) {
                for (std::int32_t C = 0; C < 320; ++C) {
                    // Both directions must see the same random numbers, so the state is put back
                    // before the second call. Without that, a random shape would compare two
                    // different bands. For v = 60 and N = 64 the sum is 4 + 61 = 65, which is N +
                    // 1.
                    const std::uint32_t seed = RandomState;
                    const std::int32_t out = PixelValue(R, C, shape, 0, N, W);
                    RandomState = seed;
                    const std::int32_t in = PixelValue(R, C, shape, 1, N, W);
                    if (out < 1 || out > N || out + in != N + 1)
                        ++bad;
                }
            }
            EXPECT_EQ(bad, 0) << kShapeNames[static_cast<std::size_t>(shape)] << " N=" << N << " W=" << W;
        }
    }
}

// Collects the colour numbers of a whole picture, drawn outward. Setting the seed first makes two
// pictures comparable even when their shapes draw random numbers.
std::vector<std::int32_t> Picture(int shape, std::int32_t N, std::int32_t W, std::uint32_t seed)
{
    RandomState = seed;
    std::vector<std::int32_t> values;
    values.reserve(128000);
    for (std::int32_t R = 0; R < 400; ++R)
        for (std::int32_t C = 0; C < 320; ++C)
            values.push_back(PixelValue(R, C, shape, 0, N, W));
    return values;
}

TEST(PixelValue, FuzzyCircleOfWidthOneIsCircle)
{
    EXPECT_EQ(Picture(shFuzzyCircle, 64, 1, 777), Picture(shCircle, 64, 1, 0));
    // The counterpart at width 2 shows that the fuzz does something; without it the test would
    // also pass if both shapes were simply the same.
    EXPECT_NE(Picture(shFuzzyCircle, 64, 2, 777), Picture(shCircle, 64, 2, 0));
}

TEST(PixelValue, WidthDoesNotChangeRandomOrMandelbrots)
{
    // Both pictures need the same seed, or the random shape would differ for a reason other than
    // its width.
    for (const int shape : {shRandom, shMandelbrot, shMandelII})
        EXPECT_EQ(Picture(shape, 64, 1, 99), Picture(shape, 64, 8, 99)) << kShapeNames[static_cast<std::size_t>(shape)];
}

TEST(PixelValue, RandomDrawsOneNumberPerPixel)
{
    // The product is 105924347776, which has to be held in 64 bits; dividing it by 2^32 gives
    // 24.66, cut to 24. Direction 1 adds 1, hence 25.
    RandomState = 12345;  // next state 1655067934: 1655067934 * 64 >> 32 = 24
    EXPECT_EQ(PixelValue(0, 0, shRandom, 1, 64, 1), 25);
    // Back to the same start, so the state checked at the end shows that exactly one number was
    // drawn: none would leave 12345.
    RandomState = 12345;
    EXPECT_EQ(PixelValue(0, 0, shFuzzyCircle, 1, 64, 1), PixelValue(0, 0, shCircle, 1, 64, 1));
    EXPECT_EQ(RandomState, 1655067934u);  // RandomBelow(1) still takes its turn
}

}  // namespace
}  // namespace glimmerly
