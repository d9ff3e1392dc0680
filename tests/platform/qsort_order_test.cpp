// SPDX-License-Identifier: GPL-3.0-or-later
// qsort orders entries as glibc's merge sort does on every system, also
// for comparisons that never call two entries equal (libimagequant sorts
// its palette by popularity so): on Linux the sort is glibc's own, on Windows
// the one every executable carries ahead of msvcrt's, whose quicksort
// orders such entries otherwise.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace glimmerly {
namespace {

struct Small {
    float popularity;
    int id;
};
// Larger than the 32 bytes beyond which glibc sorts pointers to the entries.
struct Large {
    float popularity;
    int id;
    char more[40];
};

// The more popular first; an equal one as the later one, whichever it is.
template <class Entry>
int NeverEqual(const void* a, const void* b)
{
    return static_cast<const Entry*>(a)->popularity > static_cast<const Entry*>(b)->popularity ? -1 : 1;
}

template <class Entry>
int MayBeEqual(const void* a, const void* b)
{
    const float x = static_cast<const Entry*>(a)->popularity;
    const float y = static_cast<const Entry*>(b)->popularity;
    return x > y ? -1 : x < y ? 1 : 0;
}

template <class Entry>
std::vector<int> SortedIds(int (*compare)(const void*, const void*))
{
    const float popularity[] = {3, 1, 3, 2, 1, 3, 2, 2, 1, 3, 1, 2, 5, 2, 3, 1, 1, 4, 2, 3};
    std::vector<Entry> entries;
    for (int i = 0; i < 20; ++i) {
        Entry e{};
        e.popularity = popularity[i];
        e.id = i;
        entries.push_back(e);
    }
    std::qsort(entries.data(), entries.size(), sizeof(Entry), compare);
    std::vector<int> ids;
    for (const Entry& e : entries)
        ids.push_back(e.id);
    return ids;
}

TEST(QsortOrder, IsGlibcsMergeSortOrder)
{
    // Each merge takes the right entry when the comparison never says
    // equal, so equal entries come out last first.
    const std::vector<int> neverEqual = {12, 17, 19, 14, 9, 5, 2, 0, 18, 13, 11, 7, 6, 3, 16, 15, 10, 8, 4, 1};
    EXPECT_EQ(SortedIds<Small>(NeverEqual<Small>), neverEqual);
    EXPECT_EQ(SortedIds<Large>(NeverEqual<Large>), neverEqual);
    // Stable where it may say equal.
    EXPECT_EQ(SortedIds<Small>(MayBeEqual<Small>),
              (std::vector<int>{12, 17, 0, 2, 5, 9, 14, 19, 3, 6, 7, 11, 13, 18, 1, 4, 8, 10, 15, 16}));
}

}  // namespace
}  // namespace glimmerly
