// SPDX-License-Identifier: GPL-3.0-or-later
// The pure rules behind the window: file dialog names and thumbnail sampling.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>

#include <sys/stat.h>

#include "fixtures/bmp_builder.h"
#include "rules/file_dialog_rules.h"
#include "slots/bitmap_stuff.h"
#include "slots/extension_rule.h"
#include "slots/thumbnail_pixels.h"

namespace glimmerly {
namespace {

TEST(FileDialogRules, DefaultExtensionAndTheExtensionRule)
{
    struct Case {
        const char* typed;
        const char* chosen;
        bool differs;
    };
    const Case cases[] = {
        {"/d/pic", "/d/pic.BMP", false},      // typed without extension: the default one
        {"/d/pic.bmp", "/d/pic.bmp", false},  // case does not matter
        {"/d/pic.Bmp", "/d/pic.Bmp", false},
        {"/d/pic.txt", "/d/pic.txt", true},
        {"/d/pic.BMP.SYS", "/d/pic.BMP.SYS", true},
        {"/d/pic.", "/d/pic.", true},             // an empty extension is not BMP
        {"/d.dir/pic", "/d.dir/pic.BMP", false},  // a dot in the folder is no extension
    };
    for (const Case& c : cases) {
        const std::string chosen = WithDefaultExtension(c.typed, "BMP");
        EXPECT_EQ(chosen, c.chosen) << c.typed;
        // The window refuses the name the dialog hands back by the core's
        // extension rule.
        EXPECT_EQ(ExtensionRefusal(chosen, "BMP").has_value(), c.differs) << c.typed;
    }
}

TEST(FileDialogRules, FiltersAndPatterns)
{
    EXPECT_EQ(ParseNameFilters("Bitmap (*.BMP)|*.BMP"), (std::vector<NameFilter>{{"Bitmap (*.BMP)", {"*.BMP"}}}));
    EXPECT_EQ(ParseNameFilters("Win95 logo bitmap|*.SYS"),
              (std::vector<NameFilter>{{"Win95 logo bitmap (*.SYS)", {"*.SYS"}}}));
    EXPECT_EQ(ParseNameFilters("A|*.a;*.b|B|*.c").size(), 2u);
}

TEST(ThumbnailPixels, SamplesTopRowFirstAndToleratesShortFiles)
{
    test::TempDir dir;
    test::BitmapLayout spec;
    spec.width = 4;
    spec.height = 2;
    // Stored row 0 is the bottom row.
    spec.pixel = [](int x, int y) { return static_cast<std::uint8_t>(10 * y + x); };
    const std::string path = dir.file("small.bmp");
    test::WriteBmp(path, spec);
    TBitmapStuff slot;
    ASSERT_FALSE(ReadBitmap(path, slot));

    EXPECT_EQ(ThumbnailPixels(path, slot.FileHeader, slot.InfoHeader, 4, 2),
              (std::vector<std::uint8_t>{10, 11, 12, 13, 0, 1, 2, 3}));
    // Stretched to twice the size: each pixel doubled both ways.
    const auto big = ThumbnailPixels(path, slot.FileHeader, slot.InfoHeader, 8, 4);
    EXPECT_EQ(std::vector<std::uint8_t>(big.begin(), big.begin() + 8),
              (std::vector<std::uint8_t>{10, 10, 11, 11, 12, 12, 13, 13}));
    EXPECT_EQ(std::vector<std::uint8_t>(big.begin() + 24, big.end()),
              (std::vector<std::uint8_t>{0, 0, 1, 1, 2, 2, 3, 3}));

    // Cut inside the bottom row: what is missing comes out as index 0.
    spec.truncateTo = 14 + 40 + 1024 + 2;
    test::WriteBmp(path, spec);
    EXPECT_EQ(ThumbnailPixels(path, slot.FileHeader, slot.InfoHeader, 4, 2),
              (std::vector<std::uint8_t>{0, 0, 0, 0, 0, 1, 0, 0}));
}

}  // namespace
}  // namespace glimmerly

namespace glimmerly {
namespace {

}  // namespace
}  // namespace glimmerly
