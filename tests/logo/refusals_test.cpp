// SPDX-License-Identifier: GPL-3.0-or-later
// Which bitmaps Tile/Chop, Center and Create refuse, and with which words:
// the one text the page's enabled state, the window's handler and
// glimmerly-cli all take from the core.
#include <gtest/gtest.h>

#include <filesystem>

#include "fixtures/bmp_builder.h"
#include "logo/center.h"
#include "logo/make_logo.h"
#include "logo/tile_chop.h"

namespace glimmerly {
namespace {

// Builds a slot in memory only; no file stands behind it. The name is made from the size, so a
// refusal that quotes the path reads "/d/640x480.bmp is 640x480". An empty slot gets no name.
TBitmapStuff Slot(TBitmapStatus status, std::int32_t w, std::int32_t h, int colors = 0, std::uint16_t planes = 1)
{
    TBitmapStuff s;
    s.Status = status;
    s.FileName = status == stEmpty ? "" : "/d/" + std::to_string(w) + "x" + std::to_string(h) + ".bmp";
    s.InfoHeader.biWidth = w;
    s.InfoHeader.biHeight = h;
    s.InfoHeader.biPlanes = planes;
    // A slot that must be resized has -1 here whatever count the caller passes, so no case can
    // give it a real number of colors.
    s.ColorsPresent = status == stMustResize ? -1 : colors;
    return s;
}

// Turns "no refusal" into a visible word, so that the tables below can hold plain strings and a
// failed comparison prints readable text.
std::string Said(const std::optional<std::string>& refusal) { return refusal.value_or("(taken)"); }

// The sizes sit on both sides of the centering limit: 639x399 is taken, while 640x399 and 639x400
// each break one bound. Tiling turns down only the empty slot and the two statuses that already
// mean 320x400.
TEST(TileChopAndCenterRefusal, TakeOnlyWhatTheButtonsOffer)
{
    const struct {
        TBitmapStuff slot;
        std::string tile, center;
    } cases[] = {
        {Slot(stEmpty, 0, 0), "There is no bitmap to tile or chop", "There is no bitmap to center"},
        {Slot(stMustResize, 100, 100), "(taken)", "(taken)"},
        {Slot(stMustResize, 639, 399), "(taken)", "(taken)"},
        {Slot(stMustResize, 640, 399), "(taken)",
         "/d/640x399.bmp is 640x399; only bitmaps narrower than 640 and lower than 400 pixels can be centered (tile or "
         "chop it instead)"},
        {Slot(stMustResize, 639, 400), "(taken)",
         "/d/639x400.bmp is 639x400; only bitmaps narrower than 640 and lower than 400 pixels can be centered (tile or "
         "chop it instead)"},
        // 320x400 with two planes must be resized: it is tiled, and too high to centre.
        {Slot(stMustResize, 320, 400, 0, 2), "(taken)",
         "/d/320x400.bmp is 320x400 with 2 planes; only bitmaps narrower than 640 and lower than 400 pixels can be "
         "centered (tile or chop it instead)"},
        {Slot(stFullSize, 320, 400, 10),
         "/d/320x400.bmp is 320x400 already; only bitmaps of other sizes can be tiled or chopped",
         "/d/320x400.bmp is 320x400 already; only smaller bitmaps can be centered"},
        {Slot(stAnimatedLogo, 320, 400, 10),
         "/d/320x400.bmp is 320x400 already; only bitmaps of other sizes can be tiled or chopped",
         "/d/320x400.bmp is 320x400 already; only smaller bitmaps can be centered"},
    };
    for (const auto& c : cases) {
        // The status belongs in the trace because the name alone is ambiguous: three cases share
        // /d/320x400.bmp.
        SCOPED_TRACE(c.slot.FileName + " " + StatusName(c.slot.Status));
        EXPECT_EQ(Said(TileChopRefusal(c.slot)), c.tile);
        EXPECT_EQ(Said(CenterRefusal(c.slot)), c.center);
        // CanCenter must be true exactly when CenterRefusal has nothing to say; otherwise a button
        // and its message would disagree.
        EXPECT_EQ(CanCenter(c.slot), c.center == "(taken)");
    }
}

// Each pair is put to both checks. The size check stays silent about colors, so 200 + 57 passes it
// and fails only the full one. The static bitmap may keep 256 minus the animation's colors: 256 -
// 200 = 56, and 256 - 254 = 2. With 255 just one entry is left, and the answer becomes "no room"
// instead of advice to reduce.
TEST(MakeLogoRefusal, SizesFirstThenTheColoursTogether)
{
    const TBitmapStuff none;
    const struct {
        const char* what;
        TBitmapStuff anim, stat;
        std::string sizes, all;
    } cases[] = {
        {"no animation", none, Slot(stFullSize, 320, 400, 10), "There is no animation bitmap to merge",
         "There is no animation bitmap to merge"},
        {"animation must resize", Slot(stMustResize, 640, 480), none,
         "/d/640x480.bmp is 640x480; tile, chop or center it to 320x400 first",
         "/d/640x480.bmp is 640x480; tile, chop or center it to 320x400 first"},
        {"animation alone, all 256", Slot(stFullSize, 320, 400, 256), none, "(taken)", "(taken)"},
        {"static must resize", Slot(stFullSize, 320, 400, 200), Slot(stMustResize, 100, 100),
         "/d/100x100.bmp is 100x100; tile, chop or center it to 320x400 first",
         "/d/100x100.bmp is 100x100; tile, chop or center it to 320x400 first"},
        {"200 + 56", Slot(stFullSize, 320, 400, 200), Slot(stFullSize, 320, 400, 56), "(taken)", "(taken)"},
        {"200 + 57", Slot(stFullSize, 320, 400, 200), Slot(stFullSize, 320, 400, 57), "(taken)",
         "The two bitmaps use 257 colors together; reduce the static bitmap to 56 colors first"},
        {"254 + 3 leaves two", Slot(stFullSize, 320, 400, 254), Slot(stFullSize, 320, 400, 3), "(taken)",
         "The two bitmaps use 257 colors together; reduce the static bitmap to 2 colors first"},
        {"255 + 2 leaves one", Slot(stFullSize, 320, 400, 255), Slot(stFullSize, 320, 400, 2), "(taken)",
         "The animation bitmap uses 255 colors; that leaves no room for a static bitmap"},
        {"a logo as animation", Slot(stAnimatedLogo, 320, 400, 100), Slot(stFullSize, 320, 400, 100), "(taken)",
         "(taken)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Said(MakeLogoSizeRefusal(c.anim, c.stat)), c.sizes);
        EXPECT_EQ(Said(MakeLogoRefusal(c.anim, c.stat)), c.all);
    }
}

TEST(MakeLogoRefusal, IsWhatMakeLogoThrowsAndNothingIsWritten)
{
    test::TempDir dir;
    test::BitmapLayout spec;
    // The two patterns give color indexes below 200 and below 100. The ranges overlap, yet the
    // counts are added, so 200 + 100 = 300 goes over the 256 entries.
    spec.pixel = [](int x, int y) { return static_cast<std::uint8_t>((x + y) % 200); };
    test::WriteBmp(dir.file("a.bmp"), spec);
    spec.pixel = [](int x, int y) { return static_cast<std::uint8_t>((x * y) % 100); };
    test::WriteBmp(dir.file("s.bmp"), spec);
    TBitmapStuff anim;
    TBitmapStuff stat;
    ASSERT_FALSE(ReadBitmap(dir.file("a.bmp"), anim));
    ASSERT_FALSE(ReadBitmap(dir.file("s.bmp"), stat));
    CountColors(anim);
    CountColors(stat);
    const std::optional<std::string> refused = MakeLogoRefusal(anim, stat);
    // Stops the test here if there is no refusal, since the catch block below dereferences it.
    ASSERT_TRUE(refused);
    TBitmapStuff logo;
    try {
        MakeLogo(anim, stat, true, dir.file("l.sys"), logo);
        // ADD_FAILURE, unlike FAIL, lets the test go on, so the file and slot checks below still
        // run after a wrongly accepted merge.
        ADD_FAILURE() << "merged 300 colors";
    } catch (const std::invalid_argument& e) {
        EXPECT_EQ(e.what(), *refused);
    }
    EXPECT_FALSE(std::filesystem::exists(dir.file("l.sys")));
    // The logo slot must still be as it was constructed, so a refused merge leaves no half-filled
    // result.
    EXPECT_EQ(logo.Status, stEmpty);
}

// Of the five used colors two are excluded by the arguments. The remaining 3, 10 and 200 keep
// their order and end at 255, so the band starts at 256 - 3 = 253.
TEST(PlaceAnimationBand, FillsDownFrom255InTheColoursOwnOrder)
{
    std::array<std::int32_t, 256> counts{};
    for (const int used : {3, 10, 11, 40, 200})
        counts[static_cast<std::size_t>(used)] = 5;
    // 11 is transparent and 40 given up: three entries cycle.
    const AnimationBand band = PlaceAnimationBand(counts, 11, 40);
    EXPECT_EQ(band.firstCycled, 253);
    EXPECT_EQ(band.map[200], 255);
    EXPECT_EQ(band.map[10], 254);
    EXPECT_EQ(band.map[3], 253);
    // Checks all 256 flags, so the two excluded colors and every unused one must stay unplaced.
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ(band.placed[static_cast<std::size_t>(i)], i == 3 || i == 10 || i == 200) << i;

    // With -1 twice no color is excluded. With no color in use the band is empty, and its start
    // lies one past the last entry.
    EXPECT_EQ(PlaceAnimationBand({}, -1, -1).firstCycled, 256);
    std::array<std::int32_t, 256> all{};
    all.fill(1);
    // With every color in use the band fills the whole table and the colors at both ends map to
    // themselves.
    const AnimationBand full = PlaceAnimationBand(all, -1, -1);
    EXPECT_EQ(full.firstCycled, 0);
    EXPECT_EQ(full.map[0], 0);
    EXPECT_EQ(full.map[255], 255);
}

}  // namespace
}  // namespace glimmerly
