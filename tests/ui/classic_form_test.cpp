// SPDX-License-Identifier: GPL-3.0-or-later
// "New from picture..." driven headless: the classic dialog's choices make
// the very logo glimmerly-cli classic makes, the three pages hold the
// band, the picture and the logo as if made step by step (so Create makes
// it again), and Cancel, a refused picture, a bad band height and files in
// the way write nothing.
#include <gtest/gtest.h>

#include <algorithm>

#include <QCheckBox>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include "fixtures/pictures.h"
#include "fixtures/run_command.h"
#include "gui_fixture.h"
#include "settings/ini_file.h"
#include "ui/ClassicForm.h"
#include "ui/ImportRoute.h"
#include "ui/NumberBox.h"
#include "ui/RadioGroup.h"

namespace glimmerly {
namespace {

using test::FormRig;
using test::ReadBytes;

// The user's choices in the dialog: band height typed, 8 colours, inward.
void ChooseInDialog(QDialog& d)
{
    auto& classic = dynamic_cast<TClassicForm&>(d);
    EXPECT_EQ(classic.lblPicture->text().toStdString(), "Picture: photo.jpg");
    classic.edBandHeight->setText(QStringLiteral("33"));
    classic.rgColors->button(1)->click();     // "8"
    classic.rgDirection->button(1)->click();  // "In / Left"
}

std::vector<std::string> SortedFiles(const std::string& folder)
{
    std::vector<std::string> names = test::FilesIn(folder);
    std::sort(names.begin(), names.end());
    return names;
}

TEST(ClassicForm, FillsTheThreePagesWithTheCommandLinesLogo)
{
    FormRig rig;
    auto form = rig.makeForm();
    test::TempDir pictures;
    const std::string photo = pictures.file("photo.jpg");
    test::WriteJpeg(photo, test::PhotoLikePicture(500, 300));
    rig.onModal = ChooseInDialog;
    rig.dialogs.answers = {photo, rig.dir.file("LOGO.SYS")};
    ShowPage(*form, "tsLogo");
    Find<QPushButton>(*form, "btnNewFromPicture")->click();

    EXPECT_EQ(rig.modalShown, std::vector<std::string>{"ClassicForm"});
    EXPECT_EQ(rig.messages.errorBoxes, std::vector<std::string>{});
    EXPECT_EQ(rig.messages.reports, std::vector<std::string>{});
    ASSERT_EQ(rig.dialogs.shown.size(), 2u);
    EXPECT_EQ(rig.dialogs.shown[1].Title, "Save Classic Logo as");
    EXPECT_EQ(SortedFiles(rig.dir.path()),
              (std::vector<std::string>{"LOGO.SYS", "LOGO_band.BMP", "LOGO_picture.BMP", "glimmerly.INI"}));

    // The pages hold what the steps by hand leave.
    EXPECT_EQ(form->AnimStuff.FileName, rig.dir.file("LOGO_band.BMP"));
    EXPECT_EQ(form->StatStuff.FileName, rig.dir.file("LOGO_picture.BMP"));
    EXPECT_EQ(form->LogoStuff.FileName, rig.dir.file("LOGO.SYS"));
    EXPECT_EQ(form->LogoStuff.Status, stAnimatedLogo);
    EXPECT_GE(form->AnimStuff.Status, stFullSize);
    EXPECT_GE(form->StatStuff.Status, stFullSize);
    EXPECT_TRUE(Find<QCheckBox>(*form, "cbStatForeground")->isChecked());
    EXPECT_FALSE(Find<QCheckBox>(*form, "cbAnimForeground")->isChecked());
    EXPECT_TRUE(Find<QPushButton>(*form, "btnPreview")->isEnabled());

    // The same choices on the command line give the same logo.
    const std::string byCli = rig.dir.file("CLI.SYS");
    const test::CommandResult cli = test::RunCommand(
        {GLIMMERLY_CLI_PATH, "classic", photo, byCli, "--band-height", "33", "--colors", "8", "--direction", "in"});
    ASSERT_EQ(cli.exitCode, 0) << cli.err;
    EXPECT_EQ(ReadBytes(byCli), ReadBytes(rig.dir.file("LOGO.SYS")));

    // Create works on the pages as they are and makes that logo again.
    ASSERT_TRUE(Find<QPushButton>(*form, "btnCreate")->isEnabled());
    rig.dialogs.answers = {rig.dir.file("AGAIN.SYS")};
    Find<QPushButton>(*form, "btnCreate")->click();
    EXPECT_EQ(ReadBytes(rig.dir.file("AGAIN.SYS")), ReadBytes(rig.dir.file("LOGO.SYS")));
}

TEST(ClassicForm, CancelARefusedPictureAndFilesInTheWayWriteNothing)
{
    FormRig rig;
    auto form = rig.makeForm();
    test::TempDir pictures;
    const std::string photo = pictures.file("photo.jpg");
    test::WriteJpeg(photo, test::PhotoLikePicture(64, 48));
    const std::string broken = pictures.file("broken.png");
    test::WriteBytes(broken, {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0});
    auto newFromPicture = [&] { Find<QPushButton>(*form, "btnNewFromPicture")->click(); };

    // Cancel in the picture's dialog, then in the classic dialog.
    newFromPicture();
    EXPECT_TRUE(rig.modalShown.empty());
    form->deps().showModal = [&rig](QDialog& d) { rig.modalShown.push_back(d.objectName().toStdString()); };
    rig.dialogs.answers = {photo};
    newFromPicture();
    EXPECT_EQ(rig.modalShown, std::vector<std::string>{"ClassicForm"});
    EXPECT_EQ(rig.dialogs.shown.size(), 2u) << "no name asked after Cancel";
    rig.modalShown.clear();
    form->deps().showModal = [](QDialog& d) { d.accept(); };

    // A picture the import refuses: its reason, and nothing written.
    rig.dialogs.answers = {broken, rig.dir.file("LOGO.SYS")};
    newFromPicture();
    ASSERT_EQ(rig.messages.errorBoxes.size(), 1u);
    EXPECT_NE(rig.messages.errorBoxes[0].find("broken.png"), std::string::npos) << rig.messages.errorBoxes[0];

    // A folder that is not there: told before the picture is read.
    rig.dialogs.answers = {photo, rig.dir.file("missing/LOGO.SYS")};
    newFromPicture();
    ASSERT_EQ(rig.messages.reports.size(), 1u);
    EXPECT_NE(rig.messages.reports[0].find("LOGO.SYS"), std::string::npos) << rig.messages.reports[0];

    // A bitmap of the user's under the band's name: asked, and No keeps it.
    test::WriteBytes(rig.dir.file("LOGO_band.BMP"), {'m', 'i', 'n', 'e'});
    rig.dialogs.answers = {photo, rig.dir.file("LOGO.SYS")};
    newFromPicture();
    ASSERT_EQ(rig.messages.questions.size(), 1u);
    EXPECT_NE(rig.messages.questions[0].find("LOGO_band.BMP"), std::string::npos) << rig.messages.questions[0];
    EXPECT_EQ(ReadBytes(rig.dir.file("LOGO_band.BMP")), (std::vector<std::uint8_t>{'m', 'i', 'n', 'e'}));

    EXPECT_EQ(SortedFiles(rig.dir.path()), (std::vector<std::string>{"LOGO_band.BMP", "glimmerly.INI"}));
    EXPECT_TRUE(form->AnimStuff.FileName.empty());
    EXPECT_TRUE(form->StatStuff.FileName.empty());
    EXPECT_TRUE(form->LogoStuff.FileName.empty());
}

// The picture is read off the GUI thread behind the import's progress
// dialog; Cancel there writes nothing.
TEST(ClassicForm, CancelWhileThePictureIsReadWritesNothing)
{
    FormRig rig;
    auto form = rig.makeForm();
    test::TempDir pictures;
    const std::string photo = pictures.file("photo.png");
    test::WritePng(photo, test::PhotoLikePicture(2400, 1600));
    int shown = 0;
    ImportProgress().delayMs = 0;
    ImportProgress().shown = [&](QProgressDialog& progress) {
        ++shown;
        EXPECT_EQ(progress.labelText().toStdString(), "Importing photo.png...");
        progress.findChild<QPushButton*>()->click();  // as the user does
    };
    rig.dialogs.answers = {photo, rig.dir.file("LOGO.SYS")};
    Find<QPushButton>(*form, "btnNewFromPicture")->click();
    ImportProgress() = TImportProgress{};
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(rig.messages.errorBoxes.empty());
    EXPECT_EQ(SortedFiles(rig.dir.path()), std::vector<std::string>{"glimmerly.INI"});
    EXPECT_TRUE(form->LogoStuff.FileName.empty());
}

TEST(ClassicForm, ABandHeightOutsideItsRangeKeepsTheDialogOpen)
{
    FormRig rig;
    auto form = rig.makeForm();
    TClassicForm classic(form.get(), form->services());
    for (const char* typed : {"0", "201", "tall"}) {
        classic.setResult(QDialog::Rejected);
        classic.edBandHeight->setText(QString::fromLatin1(typed));
        classic.accept();
        EXPECT_EQ(classic.result(), QDialog::Rejected) << typed;
    }
    ASSERT_EQ(rig.messages.errorBoxes.size(), 3u);
    EXPECT_NE(rig.messages.errorBoxes[0].find("Band height"), std::string::npos) << rig.messages.errorBoxes[0];
    EXPECT_EQ(classic.options().bandRows, 20) << "the number taken before stays";
}

TEST(ClassicForm, KeepsItsChoicesInTheSettingsFile)
{
    FormRig rig;
    auto form = rig.makeForm();
    {
        TClassicForm first(form.get(), form->services());
        EXPECT_EQ(first.options().bandRows, 20);
        EXPECT_EQ(first.options().band.colors, 36);
        EXPECT_EQ(first.options().band.direction, 0);
        first.edBandHeight->setText(QStringLiteral("57"));
        first.rgColors->button(2)->click();  // "12"
        first.rgDirection->button(1)->click();
        first.reject();  // Cancel keeps them too
    }
    const IniFile ini(rig.iniFileName);
    EXPECT_EQ(ini.readInteger("ClassicForm", "BandHeight", 0), 20) << "typed, but never taken";
    EXPECT_EQ(ini.readInteger("ClassicForm", "Colors", 0), 12);
    EXPECT_EQ(ini.readInteger("ClassicForm", "Direction", 0), 1);
    TClassicForm again(form.get(), form->services());
    EXPECT_EQ(again.options().band.colors, 12);
    EXPECT_EQ(again.options().band.direction, 1);

    // Values no one could choose fall back to the defaults.
    test::WriteBytes(rig.iniFileName, {'['});
    IniFile bad(rig.iniFileName);
    bad.writeInteger("ClassicForm", "BandHeight", 999);
    bad.writeInteger("ClassicForm", "Colors", 37);
    TClassicForm fallback(form.get(), form->services());
    EXPECT_EQ(fallback.options().bandRows, 20);
    EXPECT_EQ(fallback.options().band.colors, 36);
}

TEST(ClassicForm, TheSampleMovesOnlyInTheBand)
{
    FormRig rig;
    auto form = rig.makeForm();
    TClassicForm classic(form.get(), form->services());
    ClassicOptions options;
    options.bandRows = 100;  // the bottom 20 of the sample's 80 rows
    classic.setOptions(options);
    const QImage& sample = classic.sampleImage();
    ASSERT_EQ(sample.size(), QSize(64, 80));
    for (int y = 0; y < 80; ++y) {
        const QRgb c = sample.pixel(10, y);
        if (y < 60)
            EXPECT_EQ(c, qRgb(0, 0, 0)) << y;
        else
            EXPECT_NE(c, qRgb(0, 0, 0)) << y;
    }
    const QList<QRgb> before = sample.colorTable();
    Find<QWidget>(classic, "imgSample");
    classic.show();
    QTimer* timer = classic.findChild<QTimer*>();
    ASSERT_NE(timer, nullptr);
    EXPECT_TRUE(timer->isActive());
    EXPECT_TRUE(QTest::qWaitFor([&] { return classic.sampleImage().colorTable() != before; }, 5000));
    classic.hide();
    EXPECT_FALSE(timer->isActive());
}

}  // namespace
}  // namespace glimmerly
