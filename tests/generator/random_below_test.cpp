// SPDX-License-Identifier: GPL-3.0-or-later
// The generator's random numbers: the exact sequence, so pictures made with
// one seed stay the same from release to release.
#include <gtest/gtest.h>

#include "generator/random_below.h"

namespace glimmerly {
namespace {

TEST(RandomBelow, FollowsTheLinearCongruentialSequence)
{
    RandomState = 12345;
    struct Step {
        std::uint32_t n, state, value;
    };
    const Step steps[] = {
        {100, 1655067934u, 38}, {100, 1242767767u, 28}, {100, 342459380u, 7},
        {1, 2377737157u, 0},    {64, 2721613530u, 40},  {4294967295u, 1467157059u, 1467157058u},
    };
    for (const Step& s : steps) {
        EXPECT_EQ(RandomBelow(s.n), s.value);
        EXPECT_EQ(RandomState, s.state);
    }
}

TEST(RandomBelow, StateWrapsAtThirtyTwoBits)
{
    RandomState = 0;
    RandomBelow(10);
    EXPECT_EQ(RandomState, 1u);
    RandomBelow(10);
    EXPECT_EQ(RandomState, 134775814u);
    RandomBelow(10);
    EXPECT_EQ(RandomState, 3698175007u);  // 134775814 * 134775813 + 1 modulo 2^32
}

TEST(RandomBelow, SeedIsMillisecondsOfTheDay)
{
    const std::uint32_t ms = MillisecondsSinceMidnight();
    EXPECT_LT(ms, 86400000u);
    SeedRandomState();
    EXPECT_TRUE(RandomState >= ms || RandomState < 1000) << "midnight may pass in between";
}

}  // namespace
}  // namespace glimmerly
