// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>

#include "fixtures/bmp_builder.h"
#include "platform/io_error.h"
#include "rules/file_step_text.h"
#include "rules/page_decisions.h"

namespace glimmerly {
namespace {

using test::BitmapLayout;

// Checks the functions that turn two bitmap slots, animation and static, into button states,
// labels and refusal texts. The table tests hand ready-made slots from counted to ReasonsDisabled
// and CheckColors, while ShowStuffTest goes through real files: it writes a bitmap, reads it into
// a slot with ReadBitmap and passes both slots to ShowStuff. The slots keep their contents between
// choices within a test, so the order of the choose calls matters there. Running through the
// expectations is one budget: both bitmaps together may use at most 256 colors. The last tests
// cover the wording of file failures and the refusals and start names of the Choose dialog.
TEST(ThumbnailSizeFor, KeepsTheAspectInsideTheFrame)
{
    // The frame is 160x100 and smaller bitmaps are not enlarged. Fractions are cut off: 640x480
    // shrinks by 100/480 to a width of 133.3, so 133, and 161x100 gets a height of 99.4, so 99. A
    // very thin bitmap may end with width 0. The 2147483647 square fails if the scaling multiplies
    // in 32 bits.
    const struct {
        int w, h;
        ThumbnailSize expected;
    } cases[] = {
        {150, 90, {150, 90}},  {160, 100, {160, 100}}, {640, 400, {160, 100}},
        {320, 100, {160, 50}}, {100, 200, {50, 100}},  {640, 480, {133, 100}},
        {161, 100, {160, 99}}, {1, 5000, {0, 100}},    {2147483647, 2147483647, {100, 100}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ThumbnailSizeFor(c.w, c.h), c.expected) << c.w << "x" << c.h;
}

// A slot as ShowStuff finds it after counting: only status and colours matter here.
TBitmapStuff counted(TBitmapStatus status, int colors)
{
    TBitmapStuff s;
    // The name has to agree with the status: only an empty slot goes without one.
    s.FileName = status == stEmpty ? "" : "/x.bmp";
    s.Status = status;
    // A bitmap of the wrong size is never counted, so it carries -1 whatever count the caller
    // passed. That keeps it apart from an empty slot, which has 0.
    s.ColorsPresent = status == stMustResize ? -1 : colors;
    return s;
}

TEST(ReasonsDisabled, EachUnavailableCommandGetsItsOperationsRefusal)
{
    using Reason = std::optional<std::string>;
    // 200 + 120 = 320 exceeds 256, and 256 - 200 = 56 is what the static bitmap may keep.
    const std::string clash = "The two bitmaps use 320 colors together; reduce the static bitmap to 56 colors first";
    // 255 leaves a single color, below the smallest reduction target of two, so both Create and
    // Fewer Colors give this same refusal.
    const std::string noRoom = "The animation bitmap uses 255 colors; that leaves no room for a static bitmap";
    const struct {
        const char* what;
        TBitmapStuff anim, stat;
        // An unset optional means that there is no reason to show. It does not promise an enabled
        // button: with nothing chosen, fewerColors is unset too.
        Reason create, fewerColors;
    } cases[] = {
        {"nothing chosen", counted(stEmpty, 0), counted(stEmpty, 0), "There is no animation bitmap to merge", {}},
        {"the animation alone", counted(stFullSize, 200), counted(stEmpty, 0), {}, {}},
        {"colours that fit", counted(stFullSize, 200), counted(stFullSize, 56), {}, {}},
        {"a clash Fewer Colors can mend", counted(stFullSize, 200), counted(stFullSize, 120), clash, {}},
        {"a clash it cannot", counted(stFullSize, 255), counted(stFullSize, 10), noRoom, noRoom},
    };
    for (const auto& c : cases) {
        const DisabledReasons why = ReasonsDisabled(c.anim, c.stat);
        EXPECT_EQ(why.create, c.create) << c.what;
        EXPECT_EQ(why.statics.fewerColors, c.fewerColors) << c.what;
        EXPECT_EQ(why.animation.fewerColors, Reason{}) << c.what << ": Fewer Colors is the static page's";
        // page(role) picks the animation or static reasons by role, so one loop covers both pages.
        for (const SlotRole role : {SlotRole::Animation, SlotRole::Static})
            EXPECT_EQ(why.page(role).tileChop, Reason{})
                << c.what << ": a 320x400 or empty slot waits for no size command";
        // The page's line shows the Fewer Colors reason when there is one and stays unset
        // otherwise. A clash that can be mended therefore leaves the line unset, although Create
        // is refused.
        EXPECT_EQ(why.statics.pageLine(), c.fewerColors) << c.what;
    }
}

TEST(CheckColors, CreateOrReduceFromTheTwoColourCounts)
{
    const struct {
        const char* what;
        TBitmapStuff anim, stat;
        bool create, fewer;
        // Expected for both the upper limit and the position of the number box: 256 minus the
        // animation's colors while a reduction is offered, otherwise the resting value 2. With 200
        // + 57 = 257 it is 56; with 254 + 3 = 257 it is 2, the lowest target.
        int bound;
        const char* edColors;
        // Stays empty when the static slot is empty or must be resized, since there is no count to
        // report.
        const char* statLabel;
    } cases[] = {
        {"no animation", counted(stEmpty, 0), counted(stFullSize, 10), false, false, 2, "", "Uses 10 colors"},
        {"animation must resize", counted(stMustResize, 0), counted(stEmpty, 0), false, false, 2, "", ""},
        {"animation alone", counted(stFullSize, 200), counted(stEmpty, 0), true, false, 2, "", ""},
        {"200 + 56 fit", counted(stFullSize, 200), counted(stFullSize, 56), true, false, 2, "", "Uses 56 colors"},
        {"200 + 57 too many", counted(stFullSize, 200), counted(stFullSize, 57), false, true, 56, "56",
         "Must reduce colors"},
        {"static must resize", counted(stFullSize, 200), counted(stMustResize, 0), false, false, 2, "", ""},
        {"logo as animation", counted(stAnimatedLogo, 100), counted(stFullSize, 100), true, false, 2, "",
         "Uses 100 colors"},
        {"254 leaves room for 2", counted(stFullSize, 254), counted(stFullSize, 3), false, true, 2, "2",
         "Must reduce colors"},
        // Fewer than two colours left: no reduction target exists.
        {"255 + 2", counted(stFullSize, 255), counted(stFullSize, 2), false, false, 2, "", "Too many animation colors"},
        {"256 + 1", counted(stFullSize, 256), counted(stFullSize, 1), false, false, 2, "", "Too many animation colors"},
        {"255 + 1 fit", counted(stFullSize, 255), counted(stFullSize, 1), true, false, 2, "", "Uses 1 colors"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Both counts are needed at once: the static label and the limit depend on the animation's
        // colors as much as on the static bitmap's own.
        const ColorCheckView v = CheckColors(c.anim, c.stat);
        EXPECT_EQ(v.createEnabled, c.create);
        // The button is offered exactly when the merge has no refusal to give.
        EXPECT_EQ(v.createEnabled, !MakeLogoRefusal(c.anim, c.stat));
        EXPECT_EQ(v.fewerColorsEnabled, c.fewer);
        EXPECT_EQ(v.udMax, c.bound);
        // The box starts at the largest count that still fits, so accepting it unchanged loses as
        // few colors as possible.
        EXPECT_EQ(v.udPosition, c.bound);
        // Guards the resting state too: a limit below the minimum would leave the box without a
        // valid value.
        EXPECT_GE(v.udMax, v.udMin);
        EXPECT_EQ(v.edColorsText, c.edColors);
        EXPECT_EQ(v.statColorsLabel, c.statLabel);
    }
}

// Holds the two slots and a folder for the bitmap files. GoogleTest builds a new fixture object
// for each test, so both slots start out default-constructed and nothing carries over from one
// test to the next.
class ShowStuffTest : public ::testing::Test {
protected:
    std::string write(const std::string& name, BitmapLayout spec)
    {
        const std::string path = dir.file(name);
        test::WriteBmp(path, spec);
        return path;
    }
    // What choosing a file does: read it into the slot, then show the page.
    PageUpdate choose(SlotRole role, const std::string& path)
    {
        // A reference, so that the bitmap read here stays in the fixture for later choose calls
        // and for the test's own checks.
        TBitmapStuff& slot = role == SlotRole::Animation ? anim : stat;
        // ReadBitmap returns a message when it refuses the file. The message is dropped here and
        // the name cleared, so that ShowStuff treats the slot as empty instead of showing a file
        // that was not taken.
        if (ReadBitmap(path, slot))
            slot.FileName.clear();
        // Both slots go in even though one page is shown, because Create and Fewer Colors depend
        // on the pair. ShowStuff may also empty the slot itself when the pixels cannot be read.
        return ShowStuff(role, anim, stat);
    }
    // Gives a bitmap with exactly n used colors, for n from 1 to 256.
    static BitmapLayout withColors(int n)
    {
        BitmapLayout s;
        // Numbers the pixels row by row and takes the remainder by n, so the indexes 0 to n - 1
        // repeat over the 128000 pixels of a 320x400 bitmap and each one occurs. With n = 57 the
        // indexes are 0 to 56. Zero would divide by zero, and above 256 the cast would fold
        // indexes together.
        s.pixel = [n](int x, int y) { return static_cast<std::uint8_t>((x + y * 320) % n); };
        return s;
    }
    test::TempDir dir;
    TBitmapStuff anim, stat;
};

TEST_F(ShowStuffTest, MustResizeBitmapOffersTileAndMaybeCenter)
{
    // Center needs a width below 640 and a height below 400. 639x399 is the largest size that
    // qualifies; 640x300 fails by its width alone and 300x400 by its height alone. Resize is
    // offered for all of them.
    const struct {
        int w, h;
        bool center;
    } cases[] = {{640, 480, false}, {639, 399, true}, {640, 300, false}, {300, 400, false}, {100, 50, true}};
    for (const auto& c : cases) {
        BitmapLayout spec;
        spec.width = c.w;
        spec.height = c.h;
        // The same file name and slot serve every pass, so each choice also has to replace what
        // the previous one left.
        const PageUpdate u = choose(SlotRole::Animation, write("m.bmp", spec));
        SCOPED_TRACE(u.page.sizeLabel);
        EXPECT_EQ(u.page.sizeLabel, std::to_string(c.w) + "x" + std::to_string(c.h) + " (must resize)");
        EXPECT_EQ(u.page.nameLabel, "m.bmp");
        EXPECT_TRUE(u.page.resizeEnabled);
        EXPECT_EQ(u.page.centerEnabled, c.center);
        EXPECT_FALSE(u.page.paletteEnabled);
        EXPECT_TRUE(u.page.detailsEnabled);
        EXPECT_TRUE(u.page.emptyEnabled);
        EXPECT_FALSE(u.page.stillInstallEnabled);
        EXPECT_EQ(u.page.colorsLabel, "");
        // Checks on a real file the -1 that counted assumes for the table tests.
        EXPECT_EQ(anim.ColorsPresent, -1);
        EXPECT_FALSE(u.colors.createEnabled);
        const ThumbnailSize t = ThumbnailSizeFor(c.w, c.h);
        EXPECT_EQ(u.page.thumbnailWidth, t.width);
        EXPECT_EQ(u.page.thumbnailHeight, t.height);
    }
}

TEST_F(ShowStuffTest, FullSizeBitmapsAreCountedAndDecideCreate)
{
    // This 200-color animation stays in its slot for the two static choices below, which leaves
    // them room for 56 colors.
    PageUpdate u = choose(SlotRole::Animation, write("anim.bmp", withColors(200)));
    EXPECT_EQ(u.page.sizeLabel, "320x400 (200 colors)");
    EXPECT_EQ(u.page.colorsLabel, "Uses 200 colors");
    EXPECT_TRUE(u.page.paletteEnabled);
    EXPECT_FALSE(u.page.resizeEnabled);
    EXPECT_FALSE(u.page.centerEnabled);
    // Keeping the aspect of 320x400 would give 80x100. A full-size bitmap fills the whole 160x100
    // frame instead, unlike the sizes that go through ThumbnailSizeFor.
    EXPECT_EQ(u.page.thumbnailWidth, 160);
    EXPECT_EQ(u.page.thumbnailHeight, 100);
    EXPECT_TRUE(u.colors.createEnabled);
    EXPECT_TRUE(u.page.emptyEnabled);
    EXPECT_FALSE(u.page.stillInstallEnabled) << "the still screens come from the static page";

    // 200 + 57 = 257 is one color too many: the smallest clash, and one that Fewer Colors can
    // mend.
    u = choose(SlotRole::Static, write("stat57.bmp", withColors(57)));
    EXPECT_FALSE(u.page.paletteEnabled) << "the palette belongs to the animation page";
    EXPECT_TRUE(u.page.emptyEnabled);
    EXPECT_TRUE(u.page.stillInstallEnabled) << "any 320x400 bitmap is a still screen";
    EXPECT_FALSE(u.colors.createEnabled);
    EXPECT_TRUE(u.colors.fewerColorsEnabled);
    EXPECT_EQ(u.colors.edColorsText, "56");
    EXPECT_EQ(u.colors.statColorsLabel, "Must reduce colors");

    // 200 + 56 = 256 fills the budget exactly and must still be accepted.
    u = choose(SlotRole::Static, write("stat56.bmp", withColors(56)));
    EXPECT_TRUE(u.colors.createEnabled);
    EXPECT_FALSE(u.colors.fewerColorsEnabled);

    // A wrong-size animation afterwards takes Create away again.
    BitmapLayout big;
    big.width = 640;
    big.height = 480;
    // The 56-color static bitmap is still in its slot, so only the animation's size can be what
    // disables Create.
    u = choose(SlotRole::Animation, write("big.bmp", big));
    EXPECT_FALSE(u.colors.createEnabled);
}

TEST_F(ShowStuffTest, RefusedOrCancelledChoiceEmptiesTheSlot)
{
    // Fills the slot first; otherwise the checks below would pass on a slot that had never held
    // anything.
    choose(SlotRole::Animation, write("anim.bmp", withColors(20)));
    BitmapLayout deep;
    deep.bitCount = 24;
    const PageUpdate u = choose(SlotRole::Animation, write("deep.bmp", deep));
    EXPECT_EQ(anim.Status, stEmpty);
    EXPECT_EQ(anim.FileName, "");
    // Zero and not -1: the slot counts as empty, not as holding a bitmap of the wrong size.
    EXPECT_EQ(anim.ColorsPresent, 0);
    EXPECT_EQ(u.page.nameLabel, "(none)");
    EXPECT_FALSE(u.page.detailsEnabled);
    EXPECT_FALSE(u.page.emptyEnabled) << "nothing to empty";
    EXPECT_FALSE(u.page.thumbnailShown);
    EXPECT_FALSE(u.colors.createEnabled);
}

TEST_F(ShowStuffTest, ShortPixelDataEmptiesTheSlotAndSaysWhy)
{
    BitmapLayout shortFile = withColors(10);
    // Enough for the headers but not for the 128000 pixel bytes, so ReadBitmap accepts the file
    // and the failure comes up only when ShowStuff reads the pixels.
    shortFile.truncateTo = 60000;
    const PageUpdate u = choose(SlotRole::Static, write("short.bmp", shortFile));
    // Asserted because the next line dereferences it. The text can only come from ShowStuff, as
    // choose drops what ReadBitmap says.
    ASSERT_TRUE(u.error.has_value());
    EXPECT_EQ(*u.error, "Could not read short.bmp: Read beyond end of file");
    EXPECT_EQ(stat.Status, stEmpty);
    EXPECT_EQ(stat.FileName, "");
    EXPECT_EQ(u.page.nameLabel, "(none)");
}

}  // namespace
}  // namespace glimmerly

namespace glimmerly {
namespace {

TEST(FileStepFailure, NamesTheStepAndTheFileTheUserAskedFor)
{
    // The verb follows the step as long as the error names the target or no file at all. An error
    // that names another file is reported as a failed read of that file. Just the file name is
    // shown, and a line break in it appears as \n.
    const struct {
        FileStep step;
        IoError error;
        const char* expected;
    } cases[] = {
        {FileStep::Save, IoError("Disk full", "/home/u/anim.BMP"), "Could not save anim.BMP: Disk full"},
        {FileStep::Save, IoError("Disk full", ""), "Could not save anim.BMP: Disk full"},
        // A source that vanished while the target was being written.
        {FileStep::Save, IoError("File not found", "/home/u/photo.bmp"), "Could not read photo.bmp: File not found"},
        {FileStep::Change, IoError("Read-only file system", "/home/u/anim.BMP"),
         "Could not change anim.BMP: Read-only file system"},
        {FileStep::WriteInto, IoError("Disk full", "/home/u/anim.BMP"), "Could not write into anim.BMP: Disk full"},
        {FileStep::Read, IoError("Read beyond end of file", "/home/u/a\nb.bmp"),
         "Could not read a\\nb.bmp: Read beyond end of file"},
    };
    for (const auto& c : cases) {
        // A read has no separate target, so the failing file itself is passed as the one asked
        // for.
        const std::string target = c.step == FileStep::Read ? c.error.path() : "/home/u/anim.BMP";
        EXPECT_EQ(FileStepFailure(c.step, target, c.error), c.expected);
    }
}

TEST(FileStepFailure, ASaveIntoAMissingFolderSaysTheFolderIsMissing)
{
    test::TempDir dir;
    // Never created, so targets below it lack their folder, while the one in here has it.
    const std::string missing = dir.path() + "/gone";
    const std::string target = missing + "/t.bmp";
    const std::string here = dir.file("t.bmp");
    // The folder is blamed only when three things hold: the step is Save, the error says that the
    // file could not be opened or found, and the folder is really absent. The later cases each
    // break one of them and keep the system's own reason.
    const struct {
        FileStep step;
        std::string target;
        IoError error;
        std::string expected;
    } cases[] = {
        // What the writer throws when the folder of the new file is not there.
        {FileStep::Save, target, IoError("File not found", target, IoError::Kind::OpenFailed),
         "Could not save t.bmp: its folder " + missing + " does not exist"},
        {FileStep::Save, target, IoError("File not found", "", IoError::Kind::OpenFailed),
         "Could not save t.bmp: its folder " + missing + " does not exist"},
        // The temporary file was made beside the source; the rename into the missing folder failed.
        {FileStep::Save, target, IoError::fromErrno(ENOENT, target),
         "Could not save t.bmp: its folder " + missing + " does not exist"},
        // The folder is there: the system's reason stands.
        {FileStep::Save, here, IoError("File access denied", here, IoError::Kind::OpenFailed),
         "Could not save t.bmp: File access denied"},
        // Only a new file's creation is about its folder.
        {FileStep::Save, target, IoError("Disk full", target), "Could not save t.bmp: Disk full"},
        {FileStep::Change, target, IoError("File not found", target, IoError::Kind::OpenFailed),
         "Could not change t.bmp: File not found"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FileStepFailure(c.step, c.target, c.error), c.expected) << c.error.what();
}

TEST(ChooseRules, OtherDepthsPointToTheImportAndTheOtherSlotsFileIsNotOffered)
{
    // Every bitmap the reader reads and Choose does not take points to the
    // import; a damaged one does not, since the import refuses it too.
    const struct {
        const char* what;
        // Changes a default layout, which Choose would accept, so each case differs from a good
        // file only in what it sets.
        std::function<void(test::BitmapLayout&)> change;
        bool hint;
    } kinds[] = {
        {"24 bits",
         [](test::BitmapLayout& s) {
             s.bitCount = 24;
             s.width = 4;
             s.height = 4;
         },
         true},
        {"4 bits",
         [](test::BitmapLayout& s) {
             s.bitCount = 4;
             s.clrUsed = 16;
         },
         true},
        {"RLE8",
         [](test::BitmapLayout& s) {
             s.compression = 1;
             // In RLE8 the pair 0, 1 marks the end of the bitmap, so this data is complete
             // although it draws no pixel.
             s.pixelData = std::vector<std::uint8_t>{0, 1};
         },
         true},
        {"OS/2 header", [](test::BitmapLayout& s) { s.infoSize = 12; }, true},
        {"52-byte header", [](test::BitmapLayout& s) { s.infoSize = 52; }, true},
        {"top-down rows", [](test::BitmapLayout& s) { s.height = -400; }, true},
        {"damaged bit count", [](test::BitmapLayout& s) { s.bitCount = 3; }, false},
        {"JPEG inside",
         [](test::BitmapLayout& s) {
             s.bitCount = 0;
             // The BMP header's code for an embedded JPEG stream.
             s.compression = 4;
         },
         false},
        {"RLE8 cut short",
         [](test::BitmapLayout& s) {
             s.compression = 1;
             // A run of four pixels of index 1 with no end marker after it, so the data breaks off
             // early.
             s.pixelData = std::vector<std::uint8_t>{4, 1};
         },
         false},
        {"24 bits cut short",
         [](test::BitmapLayout& s) {
             s.bitCount = 24;
             s.width = 4;
             s.height = 4;
             // Four rows of 12 bytes make 48 pixel bytes. Behind the usual 54 bytes of headers, a
             // cut at 60 leaves only 6 of them.
             s.truncateTo = 60;
         },
         false},
    };
    test::TempDir kindsDir;
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.what);
        test::BitmapLayout spec;
        k.change(spec);
        test::WriteBmp(kindsDir.file("k.bmp"), spec);
        TBitmapStuff probe;
        // Starts as the opposite of the expected answer, so the check below passes only if
        // ReadBitmap really sets it.
        bool importable = !k.hint;
        const auto refused = ReadBitmap(kindsDir.file("k.bmp"), probe, &importable);
        ASSERT_TRUE(refused.has_value());
        EXPECT_EQ(importable, k.hint) << *refused;
        const std::string text = ChooseRefusalText(*refused, importable);
        // Looks for the quoted name of the import choice, which the refusal text gains only when
        // importing would work.
        EXPECT_EQ(text.find("\"Other pictures\"") != std::string::npos, k.hint) << text;
        // The hint is added behind the refusal; the reason itself must stay unchanged at the
        // start.
        EXPECT_EQ(text.substr(0, refused->size()), *refused);
    }

    // A name the bitmap filter refuses points to the import only when the
    // import can read it.
    const std::string hint = "\n\nChoose it under \"Other pictures\" to import it as a 256-color bitmap.";
    // The extension is compared without regard to case, as PHOTO.JPG shows. An empty result means
    // that the name is accepted.
    const struct {
        const char* name;
        std::string expected;
    } names[] = {
        {"/d/photo.png", "Extension must be .BMP" + hint},
        {"/d/PHOTO.JPG", "Extension must be .BMP" + hint},
        {"/d/notes.txt", "Extension must be .BMP"},
        {"/d/noextension", "Extension must be .BMP"},
        {"/d/anim.bmp", ""},
    };
    for (const auto& n : names)
        EXPECT_EQ(ChooseExtensionRefusalText(n.name), n.expected) << n.name;

    test::TempDir dir;
    const std::string anim = dir.file("anim.bmp");
    test::WriteBmp(anim, BitmapLayout{});
    EXPECT_EQ(ChooseDialogStartName(anim, ""), anim);
    // With no file of its own, the slot starts with no name; the other slot's file is not
    // suggested.
    EXPECT_EQ(ChooseDialogStartName("", anim), "");
    EXPECT_EQ(ChooseDialogStartName(dir.file("stat.bmp"), anim), dir.file("stat.bmp"));
    // When both slots hold the same file, only its folder is offered, with the trailing slash that
    // marks it as a folder.
    EXPECT_EQ(ChooseDialogStartName(anim, anim), dir.path() + "/");
    // The same file spelled differently. Comparing the two strings would miss it, so the match has
    // to be on the file itself; the folder keeps the spelling it was given.
    EXPECT_EQ(ChooseDialogStartName(dir.path() + "/./anim.bmp", anim), dir.path() + "/./");
}

}  // namespace
}  // namespace glimmerly
