// SPDX-License-Identifier: GPL-3.0-or-later
// The contrast of two colours, and a disabled control's text made readable.
#include <gtest/gtest.h>

#include "generator/gen_settings.h"
#include "rules/contrast.h"

namespace glimmerly {
namespace {

TEST(Contrast, TheRatiosReadersKnow)
{
    const struct {
        std::uint32_t a, b;
        double ratio;
    } cases[] = {
        {ColorWord(0, 0, 0), ColorWord(255, 255, 255), 21.0},
        {ColorWord(255, 255, 255), ColorWord(0, 0, 0), 21.0},  // either order
        {ColorWord(0, 0, 255), ColorWord(0, 0, 0), 2.444},     // pure blue is dark
        {ColorWord(255, 0, 0), ColorWord(0, 0, 0), 5.252},
        {ColorWord(118, 118, 118), ColorWord(255, 255, 255), 4.542},
        {ColorWord(53, 53, 53), ColorWord(53, 53, 53), 1.0},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(ContrastRatio(c.a, c.b), c.ratio, 0.001) << std::hex << c.a << " " << c.b;
}

TEST(Contrast, ADimmedTextIsBroughtTowardsTheFullOneUntilItReads)
{
    const std::uint32_t dark = ColorWord(53, 53, 53);  // a dark theme's window
    const std::uint32_t white = ColorWord(255, 255, 255);
    const std::uint32_t grey = ColorWord(80, 80, 80);  // disabled text, 1.5:1 on it
    ASSERT_LT(ContrastRatio(grey, dark), 3.0);
    const std::uint32_t made = ReadableDimmed(grey, white, dark, 3.0);
    EXPECT_GE(ContrastRatio(made, dark), 3.0);
    EXPECT_LT(ContrastRatio(made, dark), ContrastRatio(white, dark)) << "still dimmer than enabled text";
    EXPECT_LT(ContrastRatio(made, dark), 3.6) << "no lighter than it needs";

    // Already readable: kept as it is.
    const std::uint32_t light = ColorWord(240, 240, 240);
    EXPECT_EQ(ReadableDimmed(ColorWord(120, 120, 120), ColorWord(0, 0, 0), light, 3.0), ColorWord(120, 120, 120));
    // Never readable (the full text itself is too faint): the full text.
    EXPECT_EQ(ReadableDimmed(ColorWord(60, 60, 60), ColorWord(70, 70, 70), dark, 3.0), ColorWord(70, 70, 70));
}

}  // namespace
}  // namespace glimmerly
