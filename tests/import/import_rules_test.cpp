// SPDX-License-Identifier: GPL-3.0-or-later
// The import route without Qt: which chosen names are imported, what the
// import dialog proposes, which targets are refused.
#include <gtest/gtest.h>

#include <unistd.h>

#include "fixtures/bmp_builder.h"
#include "import/import_rules.h"

namespace glimmerly {
namespace {

// The filter and the extension together pick the route: .bmp is Choose under the bitmap filter but
// ChooseOrImport under the other one. Letter case does not matter, and the paths are plain strings
// for which no file is made here.
TEST(ImportRules, ChosenNamesGoByFilterAndExtension)
{
    const struct {
        int filter;
        const char* path;
        ChooseRoute route;
    } cases[] = {
        {kBitmapFilter, "/d/logo.bmp", ChooseRoute::Choose},
        {kBitmapFilter, "/d/LOGO.BMP", ChooseRoute::Choose},
        {kBitmapFilter, "/d/photo.png", ChooseRoute::RefuseExtension},
        {kBitmapFilter, "/d/noext", ChooseRoute::RefuseExtension},
        {kOtherPicturesFilter, "/d/photo.png", ChooseRoute::Import},
        {kOtherPicturesFilter, "/d/photo.JPEG", ChooseRoute::Import},
        {kOtherPicturesFilter, "/d/scan.tiff", ChooseRoute::Import},  // the decoder judges it
        {kOtherPicturesFilter, "/d/deep.Bmp", ChooseRoute::ChooseOrImport},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RouteChosenFile(c.filter, c.path), c.route) << c.filter << " " << c.path;
}

// Builds the other slot's state. Only stEmpty goes without a file name; a count of -1 stands for
// colours not yet counted.
TBitmapStuff Slot(TBitmapStatus status, int colors)
{
    TBitmapStuff s;
    s.FileName = status == stEmpty ? "" : "/d/other.bmp";
    s.Status = status;
    s.ColorsPresent = colors;
    return s;
}

// The proposal is 256 less the other slot's colours, so 200 leaves 56, but it never drops below 2:
// 256 - 256 = 0 still gives 2. The uncounted -1 must not enter the sum, or it would give 257.
TEST(ImportRules, ProposedColorsLeaveTheOtherSlotRoom)
{
    const struct {
        TBitmapStuff other;
        int expected;
    } cases[] = {
        {Slot(stEmpty, 0), 256},       {Slot(stMustResize, -1), 256},  // its colours are not counted until it is
                                                                       // 320x400
        {Slot(stFullSize, 200), 56},   {Slot(stFullSize, 1), 255},    {Slot(stFullSize, 254), 2},
        {Slot(stFullSize, 256), 2},  // no room at all: the fewest a picture can have
        {Slot(stStillLogo, 100), 156},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DefaultImportColors(c.other), c.expected) << c.other.Status << " " << c.other.ColorsPresent;
}

// Both sides must match exactly. 400x320 has the right numbers the wrong way round, so it catches
// swapped arguments.
TEST(ImportRules, FittingIsProposedUnlessThePictureIsTheLogosSize)
{
    EXPECT_TRUE(DefaultImportFit(1920, 1080));
    EXPECT_TRUE(DefaultImportFit(640, 400));
    EXPECT_TRUE(DefaultImportFit(400, 320));
    EXPECT_FALSE(DefaultImportFit(320, 400));
}

// Files are compared by what the path leads to, not by its spelling, so the test needs real files
// and a real link. new.bmp is never created: a target that does not exist yet must pass.
TEST(ImportRules, TargetIsNeitherThePictureNorTheOtherSlotsFile)
{
    test::TempDir dir;
    test::WriteBytes(dir.file("photo.png"), {1});
    test::WriteBytes(dir.file("other.bmp"), {2});
    ASSERT_EQ(symlink(dir.file("photo.png").c_str(), dir.file("link.bmp").c_str()), 0);

    EXPECT_EQ(ImportTargetProblem(dir.file("photo.png"), dir.file("new.bmp"), dir.file("other.bmp")), std::nullopt);
    // An empty name means the other slot holds no file and must not count as a clash.
    EXPECT_EQ(ImportTargetProblem(dir.file("photo.png"), dir.file("new.bmp"), ""), std::nullopt);
    EXPECT_EQ(ImportTargetProblem(dir.file("photo.png"), dir.file("link.bmp"), ""),
              dir.file("link.bmp") + " is the picture being imported; write the bitmap to another file");
    // The extra "/./" makes the two strings differ while both name the same file.
    EXPECT_EQ(ImportTargetProblem(dir.file("photo.png"), dir.path() + "/./other.bmp", dir.file("other.bmp")),
              "You cannot use the same file for the animation bitmap and the static bitmap");
}

TEST(ImportRules, ProposedNameSitsBesideThePicture)
{
    EXPECT_EQ(ProposedImportName("/d/photo.png"), "/d/photo.BMP");
    EXPECT_EQ(ProposedImportName("/d/photo.jpeg"), "/d/photo.BMP");
    EXPECT_EQ(ProposedImportName("/d/deep.bmp"), "/d/deep-8bit.BMP");
    EXPECT_EQ(ProposedImportName("/d/noext"), "/d/noext.BMP");
}

}  // namespace
}  // namespace glimmerly
