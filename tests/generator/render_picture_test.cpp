// SPDX-License-Identifier: GPL-3.0-or-later
// The parallel renderer against the plain pixel-by-pixel loop, for every
// shape, both directions and several thread counts; the shortcuts it takes
// (rounded roots in integers, leaps over random draws) over their whole
// range; and the dialog's sample as a true 1-in-5 view of the file.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "generator/gradient_palette.h"
#include "generator/pixel_value.h"
#include "generator/random_below.h"
#include "generator/render_picture.h"
#include "generator/shape_rows.h"

namespace glimmerly {
namespace {

// The obvious way: PixelValue for every pixel in file order, drawing from
// RandomState as it goes.
std::vector<std::uint8_t> ReferencePicture(const GenSettings& s, std::uint32_t& state)
{
    RandomState = state;
    std::vector<std::uint8_t> picture;
    for (std::int32_t R = 0; R < 400; ++R)
        for (std::int32_t C = 0; C < 320; ++C)
            picture.push_back(static_cast<std::uint8_t>(9 + PixelValue(R, C, s.shape, s.direction, s.colors, s.width)));
    state = RandomState;
    return picture;
}

std::string Describe(const GenSettings& s)
{
    const std::string name = s.shape >= 0 && s.shape < kShapeCount
                                 ? std::string(kShapeNames[static_cast<std::size_t>(s.shape)])
                                 : "shape " + std::to_string(s.shape);
    return name + " direction " + std::to_string(s.direction) + " N " + std::to_string(s.colors) + " W " +
           std::to_string(s.width);
}

struct Case {
    int colors, width;
    unsigned threads;
};

void ExpectSameAsReference(int shape, const std::vector<Case>& cases, const std::vector<int>& directions)
{
    for (const int direction : directions) {
        for (const Case& c : cases) {
            GenSettings s;
            s.shape = shape;
            s.direction = direction;
            s.colors = c.colors;
            s.width = c.width;
            std::uint32_t expectedState = 987654321u;
            const auto expected = ReferencePicture(s, expectedState);
            std::uint32_t state = 987654321u;
            EXPECT_EQ(RenderPicture(s, state, c.threads), expected) << Describe(s) << ", " << c.threads << " threads";
            EXPECT_EQ(state, expectedState) << Describe(s);
        }
    }
}

// Every shape, and the numbers outside the lists that a settings file can
// bring in (no shape chosen, one past the last): each its own test, so that
// the test command runs them side by side.
class EveryShape : public testing::TestWithParam<int> {};

std::string ShapeTestName(const testing::TestParamInfo<int>& info)
{
    if (info.param < 0)
        return "NoShapeChosen";
    if (info.param >= kShapeCount)
        return "ShapePastTheLast";
    std::string name;
    for (const char ch : kShapeNames[static_cast<std::size_t>(info.param)])
        if (std::isalnum(static_cast<unsigned char>(ch)))
            name += ch;
    return name;
}

INSTANTIATE_TEST_SUITE_P(RenderPicture, EveryShape, testing::Range(-1, kShapeCount + 1), ShapeTestName);

// A few settings in each direction, including none chosen, and on several
// thread counts.
TEST_P(EveryShape, GivesThePixelByPixelBytesInEveryDirection)
{
    ExpectSameAsReference(GetParam(), {{12, 2, 1}, {36, 5, 2}, {64, 7, 0}, {8, 1, 3}}, {0, 1, -1});
}

// Every colour count and width there is: the shortcuts of the row renderer
// (estimates in double, rounded roots in integers, the random leaps) against
// the formulas evaluated plainly. For the two Mandelbrots, where W plays no
// part, this is every picture they make: the proof that the points the
// renderer takes as never escaping do take all N steps.
TEST_P(EveryShape, GivesThePixelByPixelBytesAtEveryColourCountAndWidth)
{
    std::vector<Case> cases;
    for (int colors = kMinColors; colors <= kMaxColors; colors += kColorsStep)
        for (int width = kMinWidth; width <= kMaxWidth; ++width)
            cases.push_back({colors, width, 0});
    ExpectSameAsReference(GetParam(), cases, {1});
}

TEST(RoundedRoot, IsTheExtendedRoundedRootOverTheWholeRange)
{
    // From the centre of a circle to the far corner of the half-circle.
    for (std::int32_t d2 = 0; d2 <= 320 * 320 + 400 * 400; ++d2) {
        const auto expected = static_cast<std::int32_t>(std::nearbyint(std::sqrt(static_cast<long double>(d2))));
        ASSERT_EQ(RoundedRoot(d2), expected) << d2;
    }
}

TEST(RandomLeap, IsThatManyDraws)
{
    for (const std::uint32_t seed : {0u, 1u, 12345u, 4294967295u}) {
        std::uint32_t state = seed;
        std::uint64_t drawn = 0;
        for (const std::uint64_t steps : {0ull, 1ull, 2ull, 5ull, 320ull, 128000ull, 3000000ull}) {
            for (; drawn < steps; ++drawn)
                RandomBelow(state, 7);
            EXPECT_EQ(RandomLeapOf(steps)(seed), state) << seed << " after " << steps;
        }
    }
}

TEST(RenderPicture, LeavesRandomStateAloneAndDrawsOnlyForTheRandomShapes)
{
    GenSettings s;
    s.shape = shCircle;
    const std::uint32_t before = RandomState = 555;
    std::uint32_t state = 42;
    RenderPicture(s, state);
    EXPECT_EQ(state, 42u);
    s.shape = shFuzzyCircle;
    RenderPicture(s, state);
    EXPECT_EQ(state, RandomLeapOf(128000)(42));
    EXPECT_EQ(RandomState, before);
}

TEST(RenderSample, IsEveryFifthPixelOfTheFileAndItsColourTable)
{
    for (int shape = 0; shape < kShapeCount; ++shape) {
        GenSettings s;
        s.shape = shape;
        s.direction = shape % 2;
        s.gradient = shape % 4;
        s.colors = 4 * (shape % 16 + 1);
        s.width = shape % 8 + 1;
        std::uint32_t state = 31337;
        const auto picture = ReferencePicture(s, state);
        const GenSample sample = RenderSample(s, 31337);
        ASSERT_EQ(sample.pixels.size(), 64u * 80u);
        for (std::size_t j = 0; j < 80; ++j)
            for (std::size_t i = 0; i < 64; ++i)
                ASSERT_EQ(sample.pixels[j * 64 + i], picture[(5 * j + 2) * 320 + 5 * i + 2])
                    << Describe(s) << " at sample " << i << ", " << j;
        EXPECT_EQ(sample.palette, GradientPalette(s.gradient, s.colors, s.color1, s.color2, s.color3)) << Describe(s);
    }
}

TEST(RenderPicture, RefusesColourCountsAndWidthsTheRenderersCannotTake)
{
    const std::vector<std::pair<int, int>> refused = {{0, 2}, {-4, 2}, {30, 2}, {68, 2}, {36, 0}, {36, 9}};
    for (const auto& [colors, width] : refused) {
        GenSettings s;
        s.colors = colors;
        s.width = width;
        std::uint32_t state = 1;
        EXPECT_THROW(RenderPicture(s, state), std::invalid_argument) << colors << " " << width;
        EXPECT_THROW(RenderSample(s, 1), std::invalid_argument) << colors << " " << width;
    }
}

}  // namespace
}  // namespace glimmerly
