// SPDX-License-Identifier: GPL-3.0-or-later
// What a file dropped on a page does: pictures of other formats are
// imported, bitmaps chosen, other names refused with the page's extension.
#include <gtest/gtest.h>

#include "import/import_rules.h"
#include "rules/drop_rules.h"

namespace glimmerly {
namespace {

TEST(ImportRules, PicturesDroppedOnABitmapPageAreImported)
{
    for (const char* name : {"a.png", "b.JPG", "c.jpeg", "d.Gif", "e.webp", "f.tga", "g.PSD", "h.pnm", "i.ppm", "j.pgm"}) {
        EXPECT_TRUE(IsImportPictureName(std::string("/d/") + name)) << name;
        const DropDecision d = DecideDrop(DropPage::Static, {std::string("/d/") + name}, 0);
        EXPECT_EQ(d.kind, DropDecision::Import) << name;
        EXPECT_EQ(d.path, std::string("/d/") + name);
    }
    for (const char* name : {"a.bmp", "a.sys", "a.txt", "png", "a.png.txt"})
        EXPECT_FALSE(IsImportPictureName(std::string("/d/") + name)) << name;
    EXPECT_EQ(DecideDrop(DropPage::Animation, {"/d/a.bmp"}, 0).kind, DropDecision::Choose);
    EXPECT_EQ(DecideDrop(DropPage::Animation, {"/d/a.txt"}, 0).message, "Extension must be .BMP");
    EXPECT_EQ(DecideDrop(DropPage::Logo, {"/d/a.png"}, 0).message, "Extension must be .SYS");
}

}  // namespace
}  // namespace glimmerly
