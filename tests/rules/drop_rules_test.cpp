// SPDX-License-Identifier: GPL-3.0-or-later
// What a file dropped on a page does: pictures of other formats are
// imported, bitmaps chosen, other names refused with the page's extension.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "fixtures/bmp_builder.h"

#include "import/import_rules.h"
#include "rules/drop_rules.h"

namespace glimmerly {
namespace {

// Checks the decision made for a dropped path: whether it is imported, chosen as a bitmap, loaded
// as a logo or refused, which page receives it, and what the user is told. DecideDrop takes the
// page and the paths and returns all of this as one value, which the tests compare field by field.
// Mostly the extension decides, but a folder is recognised on disk, so the last test creates real
// entries first.
TEST(ImportRules, PicturesDroppedOnABitmapPageAreImported)
{
    for (const char* name :
         {"a.png", "b.JPG", "c.jpeg", "d.Gif", "e.webp", "f.tga", "g.PSD", "h.pnm", "i.ppm", "j.pgm"}) {
        EXPECT_TRUE(IsImportPictureName(std::string("/d/") + name)) << name;
        const DropDecision d = DecideDrop(DropPage::Static, {std::string("/d/") + name}, 0);
        EXPECT_EQ(d.kind, DropDecision::Import) << name;
        EXPECT_EQ(d.path, std::string("/d/") + name);
    }
    // Only the last extension counts, and there has to be a dot: "png" alone is a name without an
    // extension.
    for (const char* name : {"a.bmp", "a.sys", "a.txt", "png", "a.png.txt"})
        EXPECT_FALSE(IsImportPictureName(std::string("/d/") + name)) << name;
    EXPECT_EQ(DecideDrop(DropPage::Animation, {"/d/a.bmp"}, 0).kind, DropDecision::Choose);
    EXPECT_EQ(DecideDrop(DropPage::Animation, {"/d/a.txt"}, 0).message, "Cannot use a.txt: Extension must be .BMP");
    // Import belongs to the bitmap pages. The logo page refuses a picture that the static page
    // would import.
    EXPECT_EQ(DecideDrop(DropPage::Logo, {"/d/a.png"}, 0).message, "Cannot use a.png: Extension must be .SYS");
}

TEST(DropRules, ALogoOrABitmapOnTheWrongPageGoesHome)
{
    // The extension picks the target page, in either case of letters. The notice is filled only
    // when the target differs from the page dropped on, and it names the file without its folder.
    const struct {
        DropPage page;
        const char* path;
        DropDecision::Kind kind;
        DropPage target;
        const char* notice;
    } cases[] = {
        {DropPage::Animation, "/d/LOGO.SYS", DropDecision::Load, DropPage::Logo,
         "LOGO.SYS is a logo: it is loaded on page \"Logo bitmap\""},
        {DropPage::Static, "/d/w.sys", DropDecision::Load, DropPage::Logo,
         "w.sys is a logo: it is loaded on page \"Logo bitmap\""},
        {DropPage::Logo, "/d/anim.bmp", DropDecision::Choose, DropPage::Animation,
         "anim.bmp is a bitmap: it is chosen on page \"Animation bitmap\""},
        {DropPage::Static, "/d/still.bmp", DropDecision::Choose, DropPage::Static, ""},
        {DropPage::Logo, "/d/LOGO.SYS", DropDecision::Load, DropPage::Logo, ""},
    };
    for (const auto& c : cases) {
        const DropDecision d = DecideDrop(c.page, {c.path}, 0);
        EXPECT_EQ(d.kind, c.kind) << c.path;
        EXPECT_EQ(d.path, c.path);
        EXPECT_EQ(d.target, c.target) << c.path;
        EXPECT_EQ(d.notice, c.notice) << c.path;
    }
}

TEST(DropRules, AFolderGoesToTheReaderWhichSaysItIsAFolder)
{
    test::TempDir dir;
    const std::string folder = dir.file("pictures");
    const std::string file = dir.file("notes.txt");
    // The folder must exist before the decisions are made. "pictures" and "gone" both lack an
    // extension, and only the one found on disk as a folder is passed on.
    std::filesystem::create_directory(folder);
    std::ofstream(file) << "x";
    // A folder is passed on with the kind of the page it fell on, Choose for the bitmap pages and
    // Load for the logo page, and a trailing slash changes nothing. The help page has no slot to
    // fill, so it answers with a hint about the other pages.
    const struct {
        DropPage page;
        std::string path;
        DropDecision::Kind kind;
        const char* message;
    } cases[] = {
        {DropPage::Animation, folder, DropDecision::Choose, ""},
        {DropPage::Static, folder + "/", DropDecision::Choose, ""},
        {DropPage::Logo, folder, DropDecision::Load, ""},
        // A file of another extension, or a name that leads nowhere, is refused as before.
        {DropPage::Animation, file, DropDecision::Refuse, "Cannot use notes.txt: Extension must be .BMP"},
        {DropPage::Logo, file, DropDecision::Refuse, "Cannot use notes.txt: Extension must be .SYS"},
        {DropPage::Animation, dir.file("gone"), DropDecision::Refuse, "Cannot use gone: Extension must be .BMP"},
        {DropPage::Help, folder, DropDecision::Refuse,
         "Drop a bitmap on page \"Animation bitmap\" or \"Static bitmap\", or a logo on page \"Logo bitmap\""},
    };
    for (const auto& c : cases) {
        const DropDecision d = DecideDrop(c.page, {c.path}, 0);
        EXPECT_EQ(d.kind, c.kind) << c.path;
        EXPECT_EQ(d.message, c.message) << c.path;
    }
}

}  // namespace
}  // namespace glimmerly
