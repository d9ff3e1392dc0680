// SPDX-License-Identifier: GPL-3.0-or-later
// The dialogs module: each dialog's settings, the name rules applied to
// what the user accepted, and Qt's dialog set up to match without regard
// to case.
#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QFileDialog>
#include <QListView>
#include <QTest>

#include "gui_fixture.h"

namespace glimmerly {
namespace {

TEST(DM1, DialogsHaveTheirTitlesFiltersAndExtensions)
{
    test::ScriptedDialogs runner;
    TDM1 dm(runner);
    struct Case {
        // A reference, so each row reads the module's own dialog; dm has to outlive the table.
        const TFileDialog& dialog;
        TFileDialog::Kind kind;
        const char* title;
        const char* filter;
        const char* ext;
        bool mustExist;
        bool overwritePrompt;
    };
    // Filters are label|patterns pairs, with semicolons between the patterns of one pair. Open
    // dialogs demand an existing file, while save dialogs ask before overwriting one.
    const Case cases[] = {
        {dm.OpenBitmapDialog, TFileDialog::Open, "Open Bitmap File",
         "Bitmap (*.BMP)|*.BMP|Other pictures (*.PNG *.JPG *.JPEG *.GIF *.WEBP *.BMP *.TGA *.PSD *.PNM *.PPM *.PGM)|"
         "*.PNG;*.JPG;*.JPEG;*.GIF;*.WEBP;*.BMP;*.TGA;*.PSD;*.PNM;*.PPM;*.PGM",
         "BMP", true, false},
        {dm.OpenLogoDialog, TFileDialog::Open, "Open Win95 Animated Logo", "Animated logo bitmap (*.SYS)|*.SYS", "SYS",
         true, false},
        {dm.SaveBitmapDialog, TFileDialog::Save, "Save File", "Bitmap file|*.BMP", "BMP", false, true},
        {dm.SaveLogoDialog, TFileDialog::Save, "Save Merged Files as Logo Bitmap", "Win95 logo bitmap|*.SYS", "SYS",
         false, true},
        {dm.OpenDiskImageDialog, TFileDialog::Open, "Install Logo into Disk Image",
         "Disk images|*.IMG;*.IMA;*.VHD;*.RAW;*.HDD;*.DSK;*.QCOW2;*.VDI;*.VMDK;*.VHDX|All files|*", "", true, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.dialog.kind, c.kind) << c.title;
        EXPECT_EQ(c.dialog.Title, c.title);
        EXPECT_EQ(c.dialog.Filter, c.filter);
        EXPECT_EQ(c.dialog.DefaultExt, c.ext);
        EXPECT_EQ(c.dialog.fileMustExist, c.mustExist) << c.title;
        // Has no column in the table because the same value holds for every row.
        EXPECT_TRUE(c.dialog.pathMustExist) << c.title;
        EXPECT_EQ(c.dialog.overwritePrompt, c.overwritePrompt) << c.title;
    }
}

TEST(DM1, ExecuteAppliesTheDefaultExtensionOnlyToANameWithout)
{
    test::ScriptedDialogs runner;
    TDM1 dm(runner);
    // One answer is used up per Execute call, in this order; nullopt stands for the user
    // cancelling.
    runner.answers = {"/d/logo", "/d/logo.sys", "/d/logo.bmp", std::nullopt};
    ASSERT_TRUE(dm.Execute(dm.SaveLogoDialog, nullptr));
    // The extension is added in the case DefaultExt has, so "/d/logo" becomes "/d/logo.SYS". The
    // next two names already have an extension and stay as typed, even .bmp in a dialog for .SYS
    // files.
    EXPECT_EQ(dm.SaveLogoDialog.FileName, "/d/logo.SYS");
    ASSERT_TRUE(dm.Execute(dm.SaveLogoDialog, nullptr));
    EXPECT_EQ(dm.SaveLogoDialog.FileName, "/d/logo.sys");
    ASSERT_TRUE(dm.Execute(dm.SaveLogoDialog, nullptr));
    EXPECT_EQ(dm.SaveLogoDialog.FileName, "/d/logo.bmp");
    // Cancel changes nothing.
    EXPECT_FALSE(dm.Execute(dm.SaveLogoDialog, nullptr));
    EXPECT_EQ(dm.SaveLogoDialog.FileName, "/d/logo.bmp");
    // The cancelled call counts too, since the dialog was shown before it was refused.
    EXPECT_EQ(runner.shown.size(), 4u);
}

TEST(DM1, QtDialogIsSetUpAsTheDialogSays)
{
    test::TempDir dir;
    // Three spellings of the bitmap extension that must be listed, and two other files that must
    // not.
    for (const char* name : {"lower.bmp", "UPPER.BMP", "Mixed.Bmp", "other.txt", "logo.sys"})
        test::WriteBytes(dir.file(name), {1});
    test::ScriptedDialogs runner;
    TDM1 dm(runner);
    dm.OpenBitmapDialog.FileName = dir.file("lower.bmp");

    QFileDialog qt;
    ConfigureFileDialog(qt, dm.OpenBitmapDialog);
    // The list view looked up below is a child widget of Qt's own dialog; a native one would not
    // offer it.
    EXPECT_TRUE(qt.testOption(QFileDialog::DontUseNativeDialog));
    EXPECT_EQ(qt.windowTitle(), "Open Bitmap File");
    // A label that already names its patterns is not given them twice, and "All files (*)" is
    // added although the dialog's Filter lacks it.
    EXPECT_EQ(qt.nameFilters(),
              (QStringList{"Bitmap (*.BMP)",
                           "Other pictures (*.PNG *.JPG *.JPEG *.GIF *.WEBP *.BMP *.TGA *.PSD *.PNM *.PPM *.PGM)",
                           "All files (*)"}));
    EXPECT_EQ(qt.selectedNameFilter(), "Bitmap (*.BMP)");
    EXPECT_EQ(qt.defaultSuffix(), "BMP");
    EXPECT_EQ(qt.fileMode(), QFileDialog::ExistingFile);
    EXPECT_EQ(qt.acceptMode(), QFileDialog::AcceptOpen);
    EXPECT_EQ(qt.directory().absolutePath().toStdString(), dir.path());
    // With this flag set, the pattern *.BMP would miss lower.bmp and Mixed.Bmp.
    EXPECT_FALSE(qt.filter() & QDir::CaseSensitive);

    // The list shows every bitmap, whatever the case of its extension.
    auto* list = qt.findChild<QListView*>("listView");
    ASSERT_NE(list, nullptr);
    QAbstractItemModel* model = list->model();
    // Qt's file model reads the directory in the background, so the rows arrive some time after
    // setup; wait up to five seconds for the three matches.
    ASSERT_TRUE(QTest::qWaitFor([&] { return model->rowCount(list->rootIndex()) == 3; }, 5000));
    QStringList shown;
    for (int r = 0; r < 3; ++r)
        shown << model->index(r, 0, list->rootIndex()).data().toString();
    // Sorting makes the check independent of the model's order. QString compares by character
    // code, so capitals come first: M, U, then l.
    shown.sort();
    EXPECT_EQ(shown, (QStringList{"Mixed.Bmp", "UPPER.BMP", "lower.bmp"}));

    QFileDialog save;
    ConfigureFileDialog(save, dm.SaveLogoDialog);
    EXPECT_EQ(save.acceptMode(), QFileDialog::AcceptSave);
    // A save dialog must accept a name that does not exist yet.
    EXPECT_EQ(save.fileMode(), QFileDialog::AnyFile);
    EXPECT_FALSE(save.testOption(QFileDialog::DontConfirmOverwrite));
    // This label names no patterns, so they are appended in brackets.
    EXPECT_EQ(save.nameFilters(), (QStringList{"Win95 logo bitmap (*.SYS)", "All files (*)"}));
}

}  // namespace
}  // namespace glimmerly
