// SPDX-License-Identifier: GPL-3.0-or-later
// The rotation of the cycled entries: the colour table at tick t against
// the closed formula and against the one-step rule applied t times, for the
// important-colours values whose low byte matters (0 and 256 alike, 255 still).
#include <gtest/gtest.h>

#include "preview/palette_cycle.h"

namespace glimmerly {
namespace {

ColorTable DistinctColors()
{
    ColorTable table{};
    for (int i = 0; i < 256; ++i)
        table[static_cast<std::size_t>(i)] = RgbQuad{static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i),
                                                     static_cast<std::uint8_t>(i / 2),
                                                     static_cast<std::uint8_t>(i % 3)};
    return table;
}

// One tick as the timer does it: keep the first cycled entry, move each
// entry above it one down, and put the kept one at 255.
void OneTick(ColorTable& table, std::size_t first)
{
    const RgbQuad kept = table[first];
    for (std::size_t i = first; i < 255; ++i)
        table[i] = table[i + 1];
    table[255] = kept;
}

ColorTable ClosedFormula(const ColorTable& loaded, std::size_t first, std::uint64_t t)
{
    ColorTable table = loaded;
    const std::uint64_t n = 256 - first;
    for (std::size_t k = first; k < 256; ++k)
        table[k] = loaded[first + static_cast<std::size_t>((k - first + t % n) % n)];
    return table;
}

struct CycleCase {
    std::int32_t clrImportant;
    int firstCycled;
    int cycleLength;
};

class Rotation : public ::testing::TestWithParam<CycleCase> {};

TEST_P(Rotation, EveryTickMatchesTheClosedFormulaAndTheStepRule)
{
    const CycleCase c = GetParam();
    ASSERT_EQ(FirstCycledEntry(c.clrImportant), c.firstCycled);
    ASSERT_EQ(CycleLength(c.firstCycled), c.cycleLength);
    const auto first = static_cast<std::size_t>(c.firstCycled);
    const ColorTable loaded = DistinctColors();

    ColorTable stepped = loaded;
    for (std::uint64_t t = 0; t <= 600; ++t) {
        const ColorTable shown = PaletteAtTick(loaded, c.firstCycled, t);
        ASSERT_EQ(shown, stepped) << "tick " << t;
        ASSERT_EQ(shown, ClosedFormula(loaded, first, t)) << "tick " << t;
        OneTick(stepped, first);
    }
    for (const std::uint64_t t : {std::uint64_t{1} << 40, (std::uint64_t{1} << 40) + 3, ~std::uint64_t{0}})
        EXPECT_EQ(PaletteAtTick(loaded, c.firstCycled, t), ClosedFormula(loaded, first, t)) << "tick " << t;
    EXPECT_EQ(PaletteAtTick(loaded, c.firstCycled, static_cast<std::uint64_t>(c.cycleLength)), loaded);
}

INSTANTIATE_TEST_SUITE_P(ImportantColors, Rotation,
                         ::testing::Values(CycleCase{0, 0, 256}, CycleCase{1, 1, 255}, CycleCase{200, 200, 56},
                                           CycleCase{247, 247, 9}, CycleCase{255, 255, 1}, CycleCase{256, 0, 256},
                                           CycleCase{0x1C8, 200, 56}),
                         [](const auto& testCase) {
                             return "ClrImportant" + std::to_string(testCase.param.clrImportant);
                         });

// The direction, spelled out: a colour moves one index down per tick, so
// the entry at the first cycled index shows its upper neighbour's colour and
// the lowest colour wraps round to 255.
TEST(Rotation, EachColourMovesOneIndexDownAndTheLowestWrapsToTheTop)
{
    const ColorTable loaded = DistinctColors();
    const ColorTable one = PaletteAtTick(loaded, 200, 1);
    EXPECT_EQ(one[199], loaded[199]);
    EXPECT_EQ(one[200], loaded[201]);
    EXPECT_EQ(one[254], loaded[255]);
    EXPECT_EQ(one[255], loaded[200]);
    const ColorTable three = PaletteAtTick(loaded, 200, 3);
    EXPECT_EQ(three[200], loaded[203]);
    EXPECT_EQ(three[253], loaded[200]);
    EXPECT_EQ(three[255], loaded[202]);

    const ColorTable all = PaletteAtTick(loaded, 0, 1);
    EXPECT_EQ(all[0], loaded[1]);
    EXPECT_EQ(all[255], loaded[0]);
}

TEST(Rotation, FirstCycledEntry255NeverChanges)
{
    const ColorTable loaded = DistinctColors();
    for (const std::uint64_t t : {0u, 1u, 2u, 77u})
        EXPECT_EQ(PaletteAtTick(loaded, 255, t), loaded);
}

}  // namespace
}  // namespace glimmerly
