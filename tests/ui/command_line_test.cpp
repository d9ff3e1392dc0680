// SPDX-License-Identifier: GPL-3.0-or-later
// glimmerly's command line: what it asks for, and the files it names opened
// on their pages as Load, Choose and the import route open them, with the
// usual refusals.
#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>
#include <QTabWidget>

#include "gui_fixture.h"
#include "ui/ImportForm.h"
#include "ui/command_line.h"

namespace glimmerly {
namespace {

using Action = GlimmerlyCommandLine::Action;

// Runs a table of argument lists through the reader and compares the action, the files and the
// refused option. The lists hold no program name: the empty one stands for a plain start with no
// files.
TEST(CommandLine, OptionsFilesAndTheEndOfOptions)
{
    struct Case {
        std::vector<std::string> args;
        Action action;
        std::vector<std::string> files;
        std::string unknown;
    };
    // After "--" everything is a file, even "--help", and a lone "-" is a file too. Of two unknown
    // options the first is reported: "--colours", not "-q".
    const Case cases[] = {
        {{}, Action::Run, {}, ""},
        {{"LOGO.SYS"}, Action::Run, {"LOGO.SYS"}, ""},
        {{"anim.bmp", "still.png"}, Action::Run, {"anim.bmp", "still.png"}, ""},
        {{"--help"}, Action::Help, {}, ""},
        {{"a.bmp", "-h"}, Action::Help, {}, ""},
        {{"--version", "a.bmp"}, Action::Version, {}, ""},
        // Help wins over an option only the toolkit knows, before it has taken it out.
        {{"-platform", "offscreen", "--help"}, Action::Help, {}, ""},
        {{"--", "--help", "-x.bmp"}, Action::Run, {"--help", "-x.bmp"}, ""},
        {{"-", "a.bmp"}, Action::Run, {"-", "a.bmp"}, ""},
        {{"a.bmp", "--colours", "-q"}, Action::UnknownOption, {"a.bmp"}, "--colours"},
    };
    for (const Case& c : cases) {
        const GlimmerlyCommandLine line = ReadGlimmerlyCommandLine(c.args);
        const std::string what = ::testing::PrintToString(c.args);
        EXPECT_EQ(line.action, c.action) << what;
        // For Help and Version the files are left unchecked, so the empty lists in those rows,
        // such as the one for "a.bmp" with "-h", promise nothing.
        if (c.action == Action::Run || c.action == Action::UnknownOption) {
            EXPECT_EQ(line.files, c.files) << what;
        }
        EXPECT_EQ(line.unknown, c.unknown) << what;
    }
}

// Accepts what the import dialog proposes, and counts its showings.
struct AcceptingImport : TImportDialogRunner {
    // Stays 0 when a file is opened or refused without the import dialog.
    int shown = 0;
    std::optional<ImportOptions> run(QWidget*, const TFormServices&, const TImportRequest& request) override
    {
        ++shown;
        return request.proposed;
    }
};

// The order of the members matters: the base and import are built before form, whose initializer
// calls makeOpenForm and hands the form a pointer to import. Import also outlives the form, as
// members are destroyed in reverse.
struct OpenRig : test::FormRig {
    AcceptingImport import;
    std::unique_ptr<TMainForm> form = makeOpenForm();
    std::unique_ptr<TMainForm> makeOpenForm()
    {
        auto f = makeForm();
        // Must be set before OpenFiles runs, so that imports are answered here and no real dialog
        // waits for a user.
        f->deps().importDialog = &import;
        return f;
    }
    std::string label(const QLabel* l) const { return l->text().toStdString(); }
};

test::BitmapLayout Logo()
{
    test::BitmapLayout spec;
    spec.clrImportant = 200;  // entries 200..255 cycle
    return spec;
}

// Writes a true-colour picture with smooth ramps, which has no palette. At (200, 150) of 400 by
// 300, red and green are both 127 and blue is 30000 % 256 = 48.
void SavePng(const std::string& path, int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgb(x * 255 / w, y * 255 / h, (x * y) % 256));
    // A failed ASSERT leaves only this function, which must return void for it; the calling test
    // carries on.
    ASSERT_TRUE(image.save(QString::fromStdString(path), "PNG"));
}

TEST(CommandLineFiles, ALogoABitmapAndAPictureEachOnTheirPage)
{
    OpenRig rig;
    const auto& dir = rig.dir;
    test::WriteBmp(dir.file("LOGO.SYS"), Logo());
    test::WriteBmp(dir.file("anim.BMP"), test::FullSizeWithColors(40));
    SavePng(dir.file("photo.png"), 400, 300);
    // Queued beforehand, because the save dialog is answered while OpenFiles is still running.
    rig.dialogs.answers.push_back(dir.file("photo.BMP"));  // where the import is saved

    // The bitmap comes before the picture and takes the animation slot, which leaves the static
    // slot for the picture.
    rig.form->OpenFiles({dir.file("LOGO.SYS"), dir.file("anim.BMP"), dir.file("photo.png")});

    EXPECT_EQ(rig.messages.errorBoxes, std::vector<std::string>{});
    EXPECT_EQ(rig.form->LogoStuff.FileName, dir.file("LOGO.SYS"));
    EXPECT_EQ(rig.label(Find<QLabel>(*rig.form, "lblLogoName")), "LOGO.SYS");
    EXPECT_EQ(rig.form->AnimStuff.FileName, dir.file("anim.BMP"));
    EXPECT_EQ(rig.form->AnimStuff.Status, stFullSize);
    EXPECT_EQ(rig.label(Find<QLabel>(*rig.form, "lblAnimName")), "anim.BMP");
    // The picture went through the import dialog and the save dialog into the static slot.
    EXPECT_EQ(rig.import.shown, 1);
    // One dialog in all, so the logo and the bitmap opened without asking. The ASSERT also guards
    // the index below.
    ASSERT_EQ(rig.dialogs.shown.size(), 1u);
    EXPECT_EQ(rig.dialogs.shown[0].Title, "Save imported picture as");
    // The slot holds the saved bitmap, not the PNG it was made from.
    EXPECT_EQ(rig.form->StatStuff.FileName, dir.file("photo.BMP"));
    EXPECT_EQ(rig.label(Find<QLabel>(*rig.form, "lblStatName")), "photo.BMP");
    // The last file's page is in front.
    EXPECT_EQ(PageInFront(*rig.form), "tsStatic");
}

TEST(CommandLineFiles, ABitmapChooseDoesNotTakeIsImported)
{
    OpenRig rig;
    const auto& dir = rig.dir;
    test::BitmapLayout deep;
    // The extension is that of a bitmap, but 24 bits a pixel send the file through the import.
    deep.bitCount = 24;
    test::WriteBmp(dir.file("deep.bmp"), deep);
    rig.dialogs.answers.push_back(dir.file("deep-8bit.BMP"));

    rig.form->OpenFiles({dir.file("deep.bmp")});

    EXPECT_EQ(rig.import.shown, 1);
    // Both slots were free, and the import fills the animation slot first, under the name it was
    // saved as.
    EXPECT_EQ(rig.form->AnimStuff.FileName, dir.file("deep-8bit.BMP"));
    EXPECT_EQ(PageInFront(*rig.form), "tsAnimation");
}

TEST(CommandLineFiles, RefusedFilesShowTheUsualMessageAndTheRestStillOpen)
{
    OpenRig rig;
    const auto& dir = rig.dir;
    // "MZ" opens a DOS executable: the name leads to the logo page, and the contents are refused
    // there.
    test::WriteBytes(dir.file("HIMEM.SYS"), {'M', 'Z', 0x90, 0});
    test::WriteBmp(dir.file("a.bmp"), test::FullSizeWithColors(20));
    test::WriteBmp(dir.file("b.bmp"), test::FullSizeWithColors(30));
    test::WriteBmp(dir.file("c.bmp"), test::FullSizeWithColors(10));

    rig.form->OpenFiles({dir.file("HIMEM.SYS"), dir.file("a.bmp"), dir.file("b.bmp"), dir.file("c.bmp")});

    // The logo page's own refusals, as Load shows them, then the third bitmap's.
    const std::vector<std::string>& boxes = rig.messages.errorBoxes;
    // At least one box for HIMEM.SYS and one for c.bmp; how many the logo page shows is left open.
    ASSERT_GE(boxes.size(), 2u);
    // Takes in all boxes but the last: with three, it checks 0 and 1.
    for (std::size_t i = 0; i + 1 < boxes.size(); ++i)
        EXPECT_NE(boxes[i].find("HIMEM.SYS"), std::string::npos) << boxes[i];
    EXPECT_EQ(boxes.back(), "Only two bitmaps open at a time: the animation bitmap and the static bitmap");
    EXPECT_EQ(rig.form->LogoStuff.Status, stEmpty);
    // The refused logo came first, yet the bitmaps after it still fill their slots in the order
    // given.
    EXPECT_EQ(rig.form->AnimStuff.FileName, dir.file("a.bmp"));
    EXPECT_EQ(rig.form->StatStuff.FileName, dir.file("b.bmp"));
    // The third bitmap is turned away for want of a slot, without the import dialog being shown.
    EXPECT_EQ(rig.import.shown, 0);
}

TEST(CommandLineFiles, ANameThatLeadsNowhereIsNamedInItsMessage)
{
    OpenRig rig;
    const auto& dir = rig.dir;

    rig.form->OpenFiles({dir.file("missing.bmp"), dir.file("gone.png")});

    // One report for each file, in the order given, with the bare file name and not its folder.
    // They come as reports, so the error boxes stay empty.
    EXPECT_EQ(rig.messages.reports, (std::vector<std::string>{"Could not read missing.bmp: File not found",
                                                              "Could not read gone.png: File not found"}));
    EXPECT_TRUE(rig.messages.errorBoxes.empty());
    // The missing PNG is reported before the import dialog would ask about it.
    EXPECT_EQ(rig.import.shown, 0);
    EXPECT_EQ(rig.form->AnimStuff.Status, stEmpty);
    EXPECT_EQ(rig.form->StatStuff.Status, stEmpty);
}

}  // namespace
}  // namespace glimmerly
