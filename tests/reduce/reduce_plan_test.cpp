// SPDX-License-Identifier: GPL-3.0-or-later
// PlanReduction: the popularity order with every tie-break, nearest-colour
// folding and fold chains, worked out by hand; a step-by-step transcription
// of the reduction for random palettes; and every colour with pixels kept
// in the two cases where an entry without pixels stands among the live ones.
#include <gtest/gtest.h>

#include <random>
#include <set>

#include "slots/color_distance.h"
#include "reduce/reduce_colors.h"

namespace glimmerly {
namespace {

struct Color {
    int index;
    std::uint8_t r, g, b;
    std::int32_t count;
};

// Entries that are not filled in stay black with a count of 0. They share index 0's colour in many
// cases, which is why only entries with pixels may unite.
struct Palette {
    ColorTable colors{};
    std::array<std::int32_t, 256> counts{};
};

// RgbQuad stores blue first, so the r, g, b of a worked case are turned round here.
Palette Build(const std::vector<Color>& entries)
{
    Palette p;
    for (const Color& c : entries) {
        p.colors[static_cast<std::size_t>(c.index)] = RgbQuad{c.b, c.g, c.r, 0};
        p.counts[static_cast<std::size_t>(c.index)] = c.count;
    }
    return p;
}

// A foreground of -1 means none. The moves list only the old indices worth checking, not the whole
// table.
struct PlanCase {
    const char* name;
    std::vector<Color> entries;
    int target;
    int foreground;
    std::vector<int> order;                  // old indices, in new palette order
    std::vector<std::pair<int, int>> moves;  // old index -> new index
};

void PrintTo(const PlanCase& c, std::ostream* os) { *os << c.name; }

class PlanCases : public ::testing::TestWithParam<PlanCase> {};

TEST_P(PlanCases, GiveTheWorkedOutPaletteAndTable)
{
    const PlanCase c = GetParam();
    const Palette in = Build(c.entries);
    const ColorReduction r = PlanReduction(in.colors, in.counts, c.target, c.foreground);

    ASSERT_EQ(r.colors, static_cast<int>(c.order.size()));
    // All 256 entries are compared, so those past the last kept colour must be zero and not
    // leftovers of the old palette.
    for (std::size_t p = 0; p < 256; ++p) {
        RgbQuad expected{};
        if (p < c.order.size())
            expected = in.colors[static_cast<std::size_t>(c.order[p])];
        EXPECT_EQ(r.palette[p], expected) << "new entry " << p;
    }
    for (const auto& [from, to] : c.moves)
        EXPECT_EQ(r.table[static_cast<std::size_t>(from)], to) << "old index " << from;
}

INSTANTIATE_TEST_SUITE_P(
    Worked, PlanCases,
    ::testing::Values(
        PlanCase{"EqualColorsWithPixelsUnite",
                 {{0, 0, 0, 0, 100}, {1, 255, 0, 0, 10}, {2, 0, 255, 0, 5}, {5, 255, 0, 0, 3}},
                 256,
                 -1,
                 {0, 1, 2},
                 {{0, 0}, {1, 1}, {2, 2}, {5, 1}}},
        PlanCase{"AnEqualColorWithoutPixelsIsNoColor",
                 {{0, 0, 0, 0, 100}, {1, 255, 0, 0, 10}, {2, 0, 255, 0, 5}, {5, 255, 0, 0, 0}},
                 256,
                 -1,
                 {0, 1, 2},
                 {{1, 1}, {2, 2}, {5, 5}}},
        PlanCase{"EqualCountsAreNotExchanged",
                 {{0, 0, 0, 0, 50}, {1, 10, 0, 0, 7}, {2, 0, 10, 0, 9}, {3, 0, 0, 10, 7}},
                 256,
                 -1,
                 {0, 2, 1, 3},
                 {{1, 2}, {2, 1}, {3, 3}}},
        // 7, 7, 9: the first pass puts 9 in front and the first 7 last.
        PlanCase{"TheOrderIsWhatThePassesGive",
                 {{0, 0, 0, 0, 50}, {1, 10, 0, 0, 7}, {2, 0, 0, 10, 7}, {3, 0, 10, 0, 9}},
                 256,
                 -1,
                 {0, 3, 2, 1},
                 {{1, 3}, {2, 2}, {3, 1}}},
        PlanCase{"AtEqualDistanceTheHigherPositionReceives",
                 {{0, 0, 0, 0, 100}, {1, 100, 0, 0, 50}, {2, 0, 100, 0, 40}, {3, 50, 50, 0, 1}},
                 3,
                 -1,
                 {0, 1, 2},
                 {{3, 2}}},
        // 100,0,0 goes to 140,0,0, which then goes to red: black was nearer.
        PlanCase{"AFoldChainEndsInItsLastColor",
                 {{0, 0, 0, 0, 1000}, {1, 255, 0, 0, 500}, {2, 140, 0, 0, 20}, {3, 100, 0, 0, 10}},
                 2,
                 -1,
                 {0, 1},
                 {{2, 1}, {3, 1}}},
        PlanCase{"TargetTwoKeepsIndexZeroHoweverRare",
                 {{0, 0, 0, 0, 5}, {1, 255, 255, 255, 500}, {2, 200, 0, 0, 30}, {3, 150, 0, 0, 20}, {4, 100, 0, 0, 10}},
                 2,
                 -1,
                 {0, 1},
                 {{0, 0}, {1, 1}, {2, 0}, {3, 0}, {4, 0}}},
        // 200,0,0 swells 255,0,0 to 70 pixels, which then trades places with
        // the frontmost less popular entry only (0,0,255), not with the run.
        PlanCase{"AFoldTargetMovesForwardByOneExchange",
                 {{0, 0, 0, 0, 1000},
                  {1, 255, 255, 255, 100},
                  {2, 0, 0, 255, 50},
                  {3, 0, 255, 0, 45},
                  {4, 255, 0, 0, 40},
                  {5, 200, 0, 0, 30}},
                 5,
                 -1,
                 {0, 1, 4, 3, 2},
                 {{5, 2}, {4, 2}, {2, 4}}},
        PlanCase{"TheForegroundColorIsKeptThoughRare",
                 {{0, 0, 0, 0, 1000}, {1, 200, 200, 200, 100}, {2, 10, 10, 10, 50}, {3, 0, 0, 255, 10}},
                 3,
                 3,
                 {0, 1, 3},
                 {{2, 0}, {3, 2}}},
        PlanCase{"TheForegroundColorIsAFoldTarget",
                 {{0, 0, 0, 0, 1000}, {1, 255, 255, 255, 100}, {2, 0, 0, 190, 50}, {3, 0, 0, 200, 5}},
                 3,
                 3,
                 {0, 1, 3},
                 {{2, 2}, {3, 2}}},
        // Index 0 without pixels steps back so the rarest colour stays.
        PlanCase{"IndexZeroWithoutPixels",
                 {{0, 0, 0, 0, 0}, {1, 10, 0, 0, 10}, {2, 0, 10, 0, 5}, {3, 0, 0, 10, 1}},
                 256,
                 -1,
                 {1, 2, 3},
                 {{1, 0}, {2, 1}, {3, 2}}},
        PlanCase{"IndexZeroWithoutPixelsAndFolding",
                 {{0, 0, 0, 0, 0}, {1, 10, 0, 0, 10}, {2, 0, 10, 0, 5}, {3, 0, 0, 10, 1}},
                 2,
                 -1,
                 {1, 2},
                 {{1, 0}, {2, 1}, {3, 1}}},
        // The foreground red was united into index 1: index 1 is the one kept in front.
        PlanCase{"ForegroundUnitedIntoAnEarlierEntry",
                 {{0, 0, 0, 0, 100}, {1, 255, 0, 0, 50}, {2, 0, 255, 0, 30}, {3, 255, 0, 0, 20}},
                 256,
                 3,
                 {0, 1, 2},
                 {{1, 1}, {2, 2}, {3, 1}}}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// The reduction transcribed step by step, for inputs outside the two cases
// in which an entry without pixels stands among the live ones.
ColorReduction StepByStep(const Palette& in, int target, int fg)
{
    // Each entry starts with OldIndex and MapTo both equal to its own index. OldIndex travels with
    // the entry through every exchange, while a MapTo that differs from it marks an entry that was
    // united or folded.
    std::array<TColorEntry, 256> e{};
    for (int i = 0; i < 256; ++i) {
        const RgbQuad& q = in.colors[static_cast<std::size_t>(i)];
        e[static_cast<std::size_t>(i)] = {
            static_cast<std::uint8_t>(i),          static_cast<std::uint8_t>(i), q.rgbRed, q.rgbGreen, q.rgbBlue,
            in.counts[static_cast<std::size_t>(i)]};
    }
    auto at = [&](int p) -> TColorEntry& { return e[static_cast<std::size_t>(p)]; };
    // The later of two equal colours gives its pixels to the earlier one. Its count drops to 0, so
    // it cannot match again, and MapTo thus names the first entry of that colour directly: with
    // counts 10 at index 1 and 3 at index 5, index 1 gets 13.
    for (int i = 0; i <= 254; ++i)
        for (int j = i + 1; j <= 255; ++j)
            if (at(i).Red == at(j).Red && at(i).Green == at(j).Green && at(i).Blue == at(j).Blue && at(i).Count >= 1 &&
                at(j).Count >= 1) {
                at(i).Count += at(j).Count;
                at(j).Count = 0;
                at(j).MapTo = static_cast<std::uint8_t>(i);
            }
    // Position 0 takes no part. Without a foreground, each pass leaves the smallest count of
    // positions 1 to k at k. The foreground is exchanged whenever it stands at k, whatever its
    // count: with counts 100, 50, 10 at 1 to 3 and the foreground at 3, pass 3 gives 10, 100, 50
    // and pass 2 gives 100, 10, 50.
    for (int k = 255; k >= 2; --k)
        for (int j = 1; j <= k - 1; ++j)
            if (at(k).OldIndex == fg || at(j).Count < at(k).Count)
                std::swap(at(j), at(k));
    // From here on positions 0 to n - 1 are taken to be the live ones. That holds only if index 0
    // and the foreground have pixels, since neither is placed by its count alone.
    int n = 0;
    for (const TColorEntry& x : e)
        n += x.Count >= 1 ? 1 : 0;
    // Each round folds the last live entry into its nearest colour, then may move the receiver
    // forward, so the next round can find a different entry last.
    while (n > target) {
        const int l = n - 1;
        // 765 is the largest possible distance, 3 * 255, and the test is strict. A receiver is
        // still found: n > target >= 2 leaves at least two candidates, all of different colours,
        // and only one colour can lie 765 away. Searching downwards with a strict test also gives
        // ties to the higher position.
        int best = 765, b = l;
        for (int p = n - 2; p >= 0; --p)
            if (const int d = ColorDistance(at(l), at(p)); d < best) {
                best = d;
                b = p;
            }
        const std::uint8_t t = at(b).OldIndex;
        at(b).Count += at(l).Count;
        at(l).Count = 0;
        at(l).MapTo = t;
        // Entries that already pointed at the folded one are sent on to its receiver; otherwise
        // they would name a colour no longer in the palette. When 100,0,0 has gone to 140,0,0 and
        // that goes to red, both end at red.
        for (int q = n; q <= 255; ++q)
            if (at(q).MapTo == at(l).OldIndex)
                at(q).MapTo = t;
        // Walks over the run of smaller counts just before b, stopping at position 0 at the
        // latest, and steps back onto its frontmost entry. With counts 100, 50, 45, 70 at
        // positions 1 to 4, q ends at 2 and 70 trades with 50, leaving 100, 70, 45, 50. If there
        // is no such run, q is b itself and nothing moves.
        int q = b - 1;
        while (q > 0 && at(q).Count < at(b).Count)
            --q;
        ++q;
        if (at(q).Count < at(b).Count)
            std::swap(at(q), at(b));
        --n;
    }
    // MapTo changes its meaning here, from an old index to a position in the new palette. The live
    // entries come first; the others find theirs through OldIndex, which is unchanged.
    for (int p = 0; p < n; ++p)
        at(p).MapTo = static_cast<std::uint8_t>(p);
    // An entry still mapped to itself never had pixels that went elsewhere, so it keeps its old
    // index in the table, even one beyond the new palette.
    for (int r = n; r <= 255; ++r)
        if (at(r).MapTo != at(r).OldIndex)
            for (int m = 0; m < n; ++m)
                if (at(m).OldIndex == at(r).MapTo) {
                    at(r).MapTo = static_cast<std::uint8_t>(m);
                    break;
                }
    ColorReduction out;
    out.colors = n;
    for (int p = 0; p < n; ++p)
        out.palette[static_cast<std::size_t>(p)] = RgbQuad{at(p).Blue, at(p).Green, at(p).Red, 0};
    // The entries are in popularity order by now, so the table has to be filled by OldIndex and
    // not by position.
    for (const TColorEntry& x : e)
        out.table[x.OldIndex] = x.MapTo;
    return out;
}

// Palettes drawn from 27 colours, so equal colours, equal counts and equal
// distances are common.
Palette RandomPalette(std::mt19937& rng, int usedPercent)
{
    Palette p;
    std::uniform_int_distribution<int> level(0, 2), count(1, 12), percent(0, 99);
    for (std::size_t i = 0; i < 256; ++i) {
        p.colors[i] = RgbQuad{static_cast<std::uint8_t>(level(rng) * 100), static_cast<std::uint8_t>(level(rng) * 100),
                              static_cast<std::uint8_t>(level(rng) * 100), 0};
        // A count is drawn only for a used entry, so changing usedPercent also shifts every later
        // draw of the same generator.
        p.counts[i] = percent(rng) < usedPercent ? count(rng) : 0;
    }
    return p;
}

// Says whether the uniting step would empty this entry. It does not look at the entry's own
// pixels, so the caller checks those first.
bool UnitedIntoAnEarlierEntry(const Palette& p, int index)
{
    for (int i = 0; i < index; ++i)
        if (p.counts[static_cast<std::size_t>(i)] >= 1 &&
            p.colors[static_cast<std::size_t>(i)] == p.colors[static_cast<std::size_t>(index)])
            return true;
    return false;
}

TEST(PlanReduction, FollowsTheStepsExactlyWhereNoEntryWithoutPixelsIsLive)
{
    std::mt19937 rng(1234);
    int compared = 0;
    for (int round = 0; round < 3000; ++round) {
        Palette p = RandomPalette(rng, 10 + round % 80);
        // Gives index 0 a pixel if it has none, which rules out the first of the two cases
        // StepByStep cannot follow.
        p.counts[0] = std::max(p.counts[0], 1);
        int fg = -1;
        // Two rounds in three try a foreground. One without pixels, or one that uniting would
        // empty, is dropped, as it would be pulled among the live entries with a count of 0.
        if (round % 3 != 0) {
            fg = std::uniform_int_distribution<int>(0, 255)(rng);
            if (p.counts[static_cast<std::size_t>(fg)] < 1 || UnitedIntoAnEarlierEntry(p, fg))
                fg = -1;
        }
        // There are at most 27 different colours, so targets from 27 up only unite and sort, while
        // smaller ones can fold as well.
        const int target = std::uniform_int_distribution<int>(2, 40)(rng);
        const ColorReduction ours = PlanReduction(p.colors, p.counts, target, fg);
        const ColorReduction steps = StepByStep(p, target, fg);
        ASSERT_EQ(ours.colors, steps.colors) << "round " << round;
        ASSERT_EQ(ours.palette, steps.palette) << "round " << round;
        ASSERT_EQ(ours.table, steps.table) << "round " << round;
        ++compared;
    }
    EXPECT_EQ(compared, 3000);
}

// Checks properties instead of exact steps, so index 0 and the foreground may lack pixels here,
// which the transcription does not allow.
TEST(PlanReduction, MapsEveryColorWithPixelsToAKeptColor)
{
    std::mt19937 rng(99);
    for (int round = 0; round < 3000; ++round) {
        const Palette p = RandomPalette(rng, 5 + round % 90);
        // Any index may be the foreground, with or without pixels of its own.
        const int fg = round % 4 == 0 ? -1 : std::uniform_int_distribution<int>(0, 255)(rng);
        const int target = std::uniform_int_distribution<int>(2, 256)(rng);
        const ColorReduction r = PlanReduction(p.colors, p.counts, target, fg);

        // Equal colours unite, so the number of different colours with pixels, not of used
        // entries, limits the size of the result.
        std::set<std::array<std::uint8_t, 3>> distinct;
        for (std::size_t i = 0; i < 256; ++i)
            if (p.counts[i] >= 1)
                distinct.insert({p.colors[i].rgbRed, p.colors[i].rgbGreen, p.colors[i].rgbBlue});
        const int live = static_cast<int>(distinct.size());
        ASSERT_EQ(r.colors, std::min(target, live)) << "round " << round;

        // Every new entry must be the goal of at least one old index with pixels; an entry without
        // pixels kept by mistake would stay false.
        std::vector<bool> reached(static_cast<std::size_t>(r.colors), false);
        for (std::size_t i = 0; i < 256; ++i) {
            if (p.counts[i] < 1)
                continue;
            ASSERT_LT(r.table[i], r.colors) << "round " << round << ", old index " << i;
            reached[r.table[i]] = true;
            // When the target leaves room for all live colours nothing is folded, so each used
            // index must keep exactly its own colour.
            if (target >= live) {
                const RgbQuad& q = r.palette[r.table[i]];
                EXPECT_EQ((RgbQuad{q.rgbBlue, q.rgbGreen, q.rgbRed, 0}),
                          (RgbQuad{p.colors[i].rgbBlue, p.colors[i].rgbGreen, p.colors[i].rgbRed, 0}));
            }
        }
        EXPECT_TRUE(std::all_of(reached.begin(), reached.end(), [](bool b) { return b; })) << "round " << round;
        if (p.counts[0] >= 1) {
            EXPECT_EQ(r.table[0], 0);
        }
        for (auto i = static_cast<std::size_t>(r.colors); i < 256; ++i)
            ASSERT_EQ(r.palette[i], RgbQuad{});
    }
}

// Both ends are tried from outside, 1 and 257, and the lowest accepted target, 2, with two nearly
// equal colours that must both survive.
TEST(PlanReduction, TakesTargetsFromTwoTo256)
{
    const Palette p = Build({{0, 0, 0, 0, 1}, {1, 1, 1, 1, 1}});
    EXPECT_THROW(PlanReduction(p.colors, p.counts, 1, -1), std::invalid_argument);
    EXPECT_THROW(PlanReduction(p.colors, p.counts, 257, -1), std::invalid_argument);
    EXPECT_EQ(PlanReduction(p.colors, p.counts, 2, -1).colors, 2);
}

// 10 + 100 + 0 gives 110. In the second pair the fourth byte differs by 9 and must not count,
// leaving 3 * 255 = 765.
TEST(ColorDistance, SumsTheThreeDifferences)
{
    EXPECT_EQ(ColorDistance(TColorEntry{0, 0, 10, 200, 30, 0}, TColorEntry{0, 0, 20, 100, 30, 0}), 110);
    EXPECT_EQ(ColorDistance(RgbQuad{0, 0, 0, 0}, RgbQuad{255, 255, 255, 9}), 765);
}

}  // namespace
}  // namespace glimmerly
