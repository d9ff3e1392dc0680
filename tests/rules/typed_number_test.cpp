// SPDX-License-Identifier: GPL-3.0-or-later
// What a number box takes of what was typed, and how it says no.
#include <gtest/gtest.h>

#include "rules/typed_number.h"

namespace glimmerly {
namespace {

TEST(TypedNumberRefusal, TakesAWholeNumberWithinTheBoundsAndNamesTheBox)
{
    const std::string refused = "Number of colors must be a whole number from 2 to 56";
    const struct {
        std::optional<int> typed;
        std::optional<std::string> expected;
    } cases[] = {{2, std::nullopt}, {56, std::nullopt}, {30, std::nullopt},
                 {1, refused},      {57, refused},      {std::nullopt, refused}};
    for (const auto& c : cases)
        EXPECT_EQ(TypedNumberRefusal("Number of colors", c.typed, 2, 56), c.expected) << c.typed.value_or(-1);
}

}  // namespace
}  // namespace glimmerly
