// SPDX-License-Identifier: GPL-3.0-or-later
// The colour table's length as the reader and the palette write-back take it.
#include <gtest/gtest.h>

#include "slots/bitmap_file.h"

namespace glimmerly {
namespace {

TEST(ColorTableEntries, AreThoseTheFileHolds)
{
    const struct {
        std::int32_t clrUsed;
        std::uint16_t bitCount;
        std::size_t entries;
    } cases[] = {{0, 8, 256}, {-3, 8, 256}, {16, 8, 16}, {1, 8, 1}, {256, 8, 256}, {300, 8, 256}, {0, 4, 16}};
    for (const auto& c : cases) {
        BitmapInfoHeader ih;
        ih.biClrUsed = c.clrUsed;
        ih.biBitCount = c.bitCount;
        EXPECT_EQ(ColorTableEntries(ih), c.entries) << c.clrUsed << " " << c.bitCount;
    }
}

}  // namespace
}  // namespace glimmerly
