// SPDX-License-Identifier: GPL-3.0-or-later
// The information dialog: opened by the Details buttons with the slot's
// values, bold marks, the user's thousands separator, the shortened path,
// and its remembered position.
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include "gui_fixture.h"
#include "settings/ini_file.h"
#include "ui/BitmapInfoForm.h"

namespace glimmerly {
namespace {

using test::FormRig;

// What the labels of one dialog showed, keyed by object name. The values are copied out because
// the dialog is only reachable while it is open; a name that was never recorded makes at() throw,
// which fails the test.
struct Shown {
    std::map<std::string, std::string> text;
    std::map<std::string, bool> bold;
    QPoint pos;
};

// Opens the Details dialog of the slot and records what it shows.
Shown ShowDetails(FormRig& rig, TMainForm& form, QPushButton* details)
{
    Shown shown;
    // The hook runs while click() below is still inside the modal dialog, so shown is filled by
    // the time click() returns.
    rig.onModal = [&](QDialog& d) {
        for (QLabel* l : d.findChildren<QLabel*>()) {
            // Captions carry no object name; only the labels that hold values have one, and the
            // name is the map key.
            if (l->objectName().isEmpty())
                continue;
            shown.text[l->objectName().toStdString()] = l->text().toStdString();
            shown.bold[l->objectName().toStdString()] = l->font().bold();
        }
        shown.pos = d.frameGeometry().topLeft();
    };
    (void)form;
    details->click();
    return shown;
}

// Sets the default locale for one test. It goes back to the C locale, not to the one before, which
// is what the tests expecting "480,118" rely on. Declare it before the form, since a new default
// reaches only QLocale objects made afterwards.
class LocaleScope {
public:
    explicit LocaleScope(const QLocale& l) { QLocale::setDefault(l); }
    ~LocaleScope() { QLocale::setDefault(QLocale::c()); }
};

TEST(BitmapInfoForm, FinishedBitmapShowsAllInBoldWithTheUsersSeparator)
{
    LocaleScope german(QLocale(QLocale::German, QLocale::Germany));
    FormRig rig;
    auto form = rig.makeForm();
    const std::string path = rig.dir.file("done.bmp");
    test::WriteBmp(path, test::FullSizeWithColors(42));
    rig.choose(*form, form->AnimStuff, path);
    const Shown s = ShowDetails(rig, *form, Find<QPushButton>(*form, "btnAnimDetails"));

    // Comparing the whole list also proves that the click opened one dialog and no other.
    EXPECT_EQ(rig.modalShown, std::vector<std::string>{"BitmapInfoForm"});
    EXPECT_EQ(s.text.at("lblFileName"), path);
    // The pixel offset plus the pixels: 1,078 + 320 x 400 = 129,078. The offset is 14 + 40 bytes
    // of headers and 256 palette entries of 4 bytes.
    EXPECT_EQ(s.text.at("lblBfSize"), "129.078");
    EXPECT_EQ(s.text.at("lblBfOffBits"), "1.078");
    EXPECT_EQ(s.text.at("lblBiWidth"), "320");
    EXPECT_EQ(s.text.at("lblBiHeight"), "400");
    EXPECT_EQ(s.text.at("lblBiSizeImage"), "128.000");
    // Zero in this header field stands for the full palette of 256 at 8 bits per pixel, so it is
    // bold here while the 16 in the next test is not.
    EXPECT_EQ(s.text.at("lblBiClrUsed"), "0");
    EXPECT_EQ(s.text.at("lblBiClrImportant"), "0");
    // Taken from the picture, not the header: the 42 colors asked of FullSizeWithColors, though
    // the header fields say 0.
    EXPECT_EQ(s.text.at("lblColorPresent"), "42");
    EXPECT_EQ(s.text.at("lblStatus"), "Size is perfect and will not be changed by Glimmerly.");
    for (const char* name :
         {"lblBfSize", "lblBfOffBits", "lblBiWidth", "lblBiHeight", "lblBiSizeImage", "lblBiClrUsed"})
        EXPECT_TRUE(s.bold.at(name)) << name;
    // These two stay plain even for a finished bitmap, so bold marks only the values listed above.
    EXPECT_FALSE(s.bold.at("lblBiClrImportant"));
    EXPECT_FALSE(s.bold.at("lblColorPresent"));
}

TEST(BitmapInfoForm, BitmapThatMustBeResized)
{
    FormRig rig;
    auto form = rig.makeForm();
    test::BitmapLayout spec;
    spec.width = 800;
    spec.height = 600;
    spec.clrUsed = 16;
    const std::string path = rig.dir.file("large.bmp");
    test::WriteBmp(path, spec);
    rig.choose(*form, form->StatStuff, path);
    const Shown s = ShowDetails(rig, *form, Find<QPushButton>(*form, "btnStatDetails"));
    EXPECT_EQ(s.text.at("lblBiWidth"), "800");
    // 14 + 40 bytes of headers, 16 palette entries of 4 bytes and 800 x 600 pixels: 118 + 480,000.
    EXPECT_EQ(s.text.at("lblBfSize"), "480,118");  // the C locale's separator
    // The label exists but is empty: no color count is given for this bitmap.
    EXPECT_EQ(s.text.at("lblColorPresent"), "");
    EXPECT_EQ(s.text.at("lblBiClrUsed"), "16");
    EXPECT_FALSE(s.bold.at("lblBiWidth"));
    EXPECT_FALSE(s.bold.at("lblBiClrUsed"));
    EXPECT_FALSE(s.bold.at("lblBfSize"));
    // Halving 800 gives 400, still 80 too wide, so the width is chopped as well; the height of 600
    // is only chopped, by 200.
    EXPECT_EQ(s.text.at("lblStatus"),
              "Glimmerly will halve the image width, chop horizontally, and chop vertically as necessary to make a "
              "320x400 image.");
}

TEST(BitmapInfoForm, LayoutAndLongPath)
{
    FormRig rig;
    auto form = rig.makeForm();
    TBitmapInfoForm dialog(form.get(), form->services());
    EXPECT_EQ(dialog.windowTitle(), "Glimmerly Bitmap Technical Information");
    EXPECT_EQ(dialog.size(), QSize(448, 193));
    EXPECT_TRUE(dialog.windowFlags() & Qt::WindowContextHelpButtonHint);
    EXPECT_EQ(HelpContextOf(&dialog), THelpContext::BitmapInfoWindow);
    // The boxes fit together: this one ends at 233, 7 short of the right column at 240, and at
    // 153, 7 above the button at 160. The size adjustment box and the button both end at 185, so a
    // change to one rectangle usually means changing its neighbors.
    EXPECT_EQ(dialog.gbInfoHeader->geometry(), QRect(8, 32, 225, 121));
    // Two pixels more for the file header's two rows, taken from the size adjustment.
    EXPECT_EQ(dialog.gbFileHeader->geometry(), QRect(240, 32, 201, 55));
    EXPECT_EQ(dialog.gbSizeAdjust->geometry(), QRect(240, 90, 201, 95));
    EXPECT_EQ(dialog.gbInfoHeader->title(), "Bitmap Info Header Data");
    EXPECT_EQ(HelpContextOf(dialog.gbInfoHeader), THelpContext::InfoHeader);
    EXPECT_EQ(HelpContextOf(dialog.gbFileHeader), THelpContext::FileHeader);
    EXPECT_EQ(HelpContextOf(dialog.gbSizeAdjust), THelpContext::SizeAdjustment);
    EXPECT_EQ(dialog.lblBiWidth->geometry().left(), 144);
    EXPECT_EQ(dialog.lblBiWidth->width(), 73);
    EXPECT_EQ(dialog.lblBfOffBits->geometry().left(), 120);
    // Each caption and its value share one line box (so one baseline), tall
    // enough for descenders, the rows clear of the group's lines and of each other.
    for (QGroupBox* group : {dialog.gbInfoHeader, dialog.gbFileHeader}) {
        // Captions and values are paired by index below, so each group must create its values in
        // the same order as their captions.
        const QList<QLabel*> labels = group->findChildren<QLabel*>(Qt::FindDirectChildrenOnly);
        QList<QLabel*> captions, values;
        for (QLabel* l : labels)
            (l->objectName().isEmpty() ? captions : values).push_back(l);
        // Has to stop the test, because the loop indexes values by the number of captions.
        ASSERT_EQ(captions.size(), values.size());
        const QFontMetrics metrics(group->font());
        // Starts at -1 in each group so that a first row at 0 would pass. QRect::bottom() is the
        // last pixel inside, so rows may touch but not overlap.
        int lastBottom = -1;
        for (qsizetype i = 0; i < captions.size(); ++i) {
            SCOPED_TRACE(captions[i]->text().toStdString());
            EXPECT_EQ(captions[i]->y(), values[i]->y());
            EXPECT_EQ(captions[i]->height(), values[i]->height());
            EXPECT_GE(captions[i]->height(), metrics.height());
            EXPECT_EQ(captions[i]->alignment(), values[i]->alignment());
            EXPECT_GE(captions[i]->y(), group->contentsRect().top() + 1) << "clear of the frame's top line";
            // The last pixel row of the group is height - 1, so a label may reach height - 2 at
            // most.
            EXPECT_LE(captions[i]->geometry().bottom(), group->height() - 2) << "clear of its bottom line";
            EXPECT_GT(captions[i]->y(), lastBottom);
            lastBottom = captions[i]->geometry().bottom();
        }
    }
    EXPECT_EQ(dialog.btnOK->geometry(), QRect(8, 160, 75, 25));
    EXPECT_TRUE(dialog.btnOK->isDefault());

    // Twelve folders make a path of about 350 characters, far too long for a dialog 448 pixels
    // wide.
    std::string deep = "/home";
    for (int i = 0; i < 12; ++i)
        deep += "/a rather long folder name " + std::to_string(i);
    const std::string path = deep + "/logo.bmp";
    // Empty headers and a count of 0 will do, as only the path label is checked from here on.
    dialog.ShowBitmapInfo(path, {}, {}, 0);
    const std::string shown = dialog.lblFileName->text().toStdString();
    EXPECT_NE(shown, path);
    EXPECT_NE(shown.find("..."), std::string::npos);
    // The cut must fall in the folders: the file name, 9 characters with its slash, stays whole.
    EXPECT_EQ(shown.substr(shown.size() - 9), "/logo.bmp");
    EXPECT_LE(QFontMetrics(dialog.font()).horizontalAdvance(dialog.lblFileName->text()),
              dialog.frameGeometry().width() - 16);
}

TEST(BitmapInfoForm, RemembersWhereItWasClosed)
{
    FormRig rig;
    auto form = rig.makeForm();
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    {
        TBitmapInfoForm first(form.get(), form->services());
        const QSize outer = first.frameGeometry().size();
        // With no position stored yet, the dialog is centered by its outer size, frame included,
        // on the whole screen.
        EXPECT_EQ(first.frameGeometry().topLeft(),
                  QPoint((screen.width() - outer.width()) / 2, (screen.height() - outer.height()) / 2));
        first.move(12, 34);
        first.done(QDialog::Accepted);
    }
    // Read only after the first dialog is gone. The fallback of 0 differs from both 12 and 34, so
    // a missing key fails too.
    const IniFile ini(rig.iniFileName);
    EXPECT_EQ(ini.readInteger("BitmapInfoForm", "Left", 0), 12);
    EXPECT_EQ(ini.readInteger("BitmapInfoForm", "Top", 0), 34);
    TBitmapInfoForm second(form.get(), form->services());
    EXPECT_EQ(second.frameGeometry().topLeft(), QPoint(12, 34));
}

TEST(BitmapInfoForm, F1OpensItsOwnTopic)
{
    FormRig rig;
    auto form = rig.makeForm();
    TBitmapInfoForm dialog(form.get(), form->services());
    // Unlike exec(), show() returns at once, so the test can send the key itself.
    dialog.show();
    // The key goes to the button, yet the topic expected is the one of the dialog around it.
    QTest::keyClick(dialog.btnOK, Qt::Key_F1);
    ASSERT_FALSE(rig.viewer.calls.empty());
    EXPECT_EQ(rig.viewer.calls.back().what, "topic");
    EXPECT_EQ(rig.viewer.calls.back().context, THelpContext::BitmapInfoWindow);
}

}  // namespace
}  // namespace glimmerly
