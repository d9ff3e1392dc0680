// SPDX-License-Identifier: GPL-3.0-or-later
// The window as a Linux desktop user finds it: what's-this lets go after
// one answer, help works beside an open dialog, the help window's texts
// and place, labels that stop before the thumbnail, window kinds and
// borders, and open dialogs that find a name whatever its extension's case.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTextBrowser>
#include <QWhatsThis>
#include <QWindow>

#include "gui_fixture.h"
#include "settings/ini_file.h"
#include "ui/BitmapInfoForm.h"
#include "ui/window_modality.h"
#include "ui/window_placement.h"

namespace glimmerly {
namespace {

using test::FormRig;
using Call = test::RecordingHelpViewer::Call;

TEST(WhatsThis, ModeEndsAfterOneHelpRequestWhateverItShows)
{
    FormRig rig;
    auto form = rig.makeForm();
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    ShowPage(*form, "tsStatic");

    // A click on the page's free space: its full topic, and the mode ends.
    QWhatsThis::enterWhatsThisMode();
    QTest::mouseClick(Find<QWidget>(*form, "tsStatic"), Qt::LeftButton, {}, QPoint(200, 140));
    EXPECT_EQ(rig.viewer.calls, (std::vector<Call>{{"topic", THelpContext::StaticPage}}));
    EXPECT_FALSE(QWhatsThis::inWhatsThisMode());

    // The next click works its control again.
    rig.viewer.calls.clear();
    int clicked = 0;
    QObject::connect(Find<QPushButton>(*form, "btnHelp"), &QPushButton::clicked, [&] { ++clicked; });
    ShowPage(*form, "tsAbout");
    QTest::mouseClick(Find<QPushButton>(*form, "btnHelp"), Qt::LeftButton);
    EXPECT_EQ(clicked, 1);

    // A control's pop-up ends it too.
    rig.viewer.calls.clear();
    QWhatsThis::enterWhatsThisMode();
    QTest::mouseClick(Find<QPushButton>(*form, "btnHelp"), Qt::LeftButton);
    EXPECT_EQ(rig.viewer.calls, (std::vector<Call>{{"popup", THelpContext::HelpButton}}));
    EXPECT_EQ(clicked, 1);
    EXPECT_FALSE(QWhatsThis::inWhatsThisMode());
}

TEST(HelpBesideDialogs, HelpWindowTakesInputWhileADialogIsOpen)
{
    FormRig rig;
    auto form = rig.makeForm();
    form->show();
    TQtHelpViewer viewer(GLIMMERLY_HELP_SOURCE, rig.messages);

    for (const Qt::WindowModality modality : {Qt::WindowModal, Qt::ApplicationModal}) {
        TBitmapInfoForm dialog(form.get(), form->services());
        if (modality == Qt::WindowModal)
            MakeWindowModal(dialog);  // as ExecWindowModal, the dialogs' way, makes it
        else
            dialog.setWindowModality(modality);
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        ASSERT_TRUE(viewer.showTopic(THelpContext::BitmapInfoWindow));
        QWidget* help = viewer.topicWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(help));
        auto* contents = help->findChild<QPushButton*>();
        ASSERT_NE(contents, nullptr);
        // Through the window system, where a blocking dialog stops input.
        QTest::mouseClick(help->windowHandle(), Qt::LeftButton, {}, contents->mapTo(help, contents->rect().center()));
        if (modality == Qt::WindowModal) {
            EXPECT_NE(viewer.finderWindow(), nullptr) << "Contents did nothing beside the dialog";
        } else {
            // The check itself can tell: a dialog modal to every window blocks help.
            EXPECT_EQ(viewer.finderWindow(), nullptr);
        }
        dialog.reject();
        viewer.quit();
    }
}

TEST(HelpWindow, ParagraphsPromptsAndIndexEntriesReadRight)
{
    test::RecordingMessages messages;
    TQtHelpViewer viewer(GLIMMERLY_HELP_SOURCE, messages);
    ASSERT_TRUE(viewer.showTopic(THelpContext::AnimationPage));
    const QString html = viewer.topicBrowser()->toHtml();
    const QString text = viewer.topicBrowser()->toPlainText();
    // Each paragraph on its own: the first ends before the second begins.
    EXPECT_TRUE(text.contains(QStringLiteral("ten times a second.\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("\nPress F1 on any page")));

    ASSERT_TRUE(viewer.showFinder());
    QWidget* finder = viewer.finderWindow();
    for (const QLabel* label : finder->findChildren<QLabel*>()) {
        if (label->text().contains(QLatin1Char('&'))) {
            EXPECT_NE(label->buddy(), nullptr) << label->text().toStdString() << " shows its \"&\"";
        }
    }
    auto* index = finder->findChild<QListWidget*>("indexList");
    QStringList entries;
    for (int i = 0; i < index->count(); ++i)
        entries << index->item(i)->text();
    EXPECT_EQ(entries.size(), QSet<QString>(entries.begin(), entries.end()).size());
    EXPECT_TRUE(entries.contains(QStringLiteral("320x400 (Tile/Chop (animation bitmap))")));
    viewer.quit();
}

TEST(HelpWindow, OpensBesideTheMainWindowThenWhereTheUserLeftIt)
{
    FormRig rig;
    {
        IniFile ini(rig.iniFileName);
        ini.writeInteger("MainForm", "Left", 0);
        ini.writeInteger("MainForm", "Top", 0);
        ini.writeInteger("HelpWindow", "Width", 300);
        ini.writeInteger("HelpWindow", "Height", 200);
    }
    auto form = rig.makeForm();
    form->show();
    TQtHelpViewer viewer(GLIMMERLY_HELP_SOURCE, rig.messages);
    viewer.setPlacement(rig.iniFileName, form.get());
    ASSERT_TRUE(viewer.showTopic(THelpContext::AnimationPage));
    QWidget* help = viewer.topicWindow();
    EXPECT_FALSE(help->frameGeometry().intersects(form->frameGeometry()));
    EXPECT_GE(help->x(), form->frameGeometry().right());

    help->move(50, 260);
    help->close();  // the user's close box
    EXPECT_EQ(IniFile(rig.iniFileName).readInteger("HelpWindow", "Left", -1), 50);
    ASSERT_TRUE(viewer.showTopic(THelpContext::StaticPage));
    EXPECT_EQ(viewer.topicWindow()->pos(), QPoint(50, 260));
    EXPECT_EQ(viewer.topicWindow()->size(), QSize(300, 200));
    viewer.quit();
}

TEST(PageLabels, StopBeforeTheThumbnailWithTheWholeTextInATooltip)
{
    FormRig rig;
    auto form = rig.makeForm();
    form->show();
    const std::string longName =
        rig.dir.file("a very long file name for the animation bitmap that no page could show whole.bmp");
    test::WriteBmp(longName, test::FullSizeWithColors(256));
    const std::string one = rig.dir.file("one.bmp");
    test::WriteBmp(one, test::FullSizeWithColors(1));
    rig.choose(*form, form->AnimStuff, longName);
    rig.choose(*form, form->StatStuff, one);
    ASSERT_EQ(Find<QLabel>(*form, "lblStatColors")->toolTip().isEmpty()
                  ? Find<QLabel>(*form, "lblStatColors")->text()
                  : Find<QLabel>(*form, "lblStatColors")->toolTip(),
              QStringLiteral("Too many animation colors"));

    const QString shownName = Find<QLabel>(*form, "lblAnimName")->text();
    EXPECT_TRUE(shownName.contains(QChar(0x2026))) << shownName.toStdString();
    EXPECT_TRUE(shownName.endsWith(QStringLiteral(".bmp")));
    EXPECT_FALSE(Find<QLabel>(*form, "lblAnimName")->toolTip().isEmpty());
    EXPECT_TRUE(longName.find(Find<QLabel>(*form, "lblAnimName")->toolTip().toStdString()) != std::string::npos ||
                Find<QLabel>(*form, "lblAnimName")->toolTip().toStdString().find("no page could show whole") !=
                    std::string::npos);

    // No label of a page reaches the panel or covers another control.
    for (QWidget* page :
         {Find<QWidget>(*form, "tsAnimation"), Find<QWidget>(*form, "tsStatic"), Find<QWidget>(*form, "tsLogo")}) {
        const QList<QLabel*> labels = page->findChildren<QLabel*>(Qt::FindDirectChildrenOnly);
        for (const QLabel* label : labels) {
            // Beside the panel a label stops before it; the status line
            // runs below it.
            if (label->geometry().top() < 4 + 102) {
                EXPECT_LT(label->geometry().right(), 240) << label->objectName().toStdString();
            }
            for (const QWidget* other : page->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
                if (other != label && other->isVisible() && !qobject_cast<const QLabel*>(other)) {
                    EXPECT_FALSE(label->geometry().intersects(other->geometry()))
                        << label->objectName().toStdString() << " covers " << other->objectName().toStdString();
                }
            }
        }
    }

    // A short name shows whole, with no tooltip left over.
    const std::string shortName = rig.dir.file("short.bmp");
    test::WriteBmp(shortName, test::FullSizeWithColors(4));
    rig.choose(*form, form->AnimStuff, shortName);
    EXPECT_EQ(Find<QLabel>(*form, "lblAnimName")->toolTip(), QString());
    EXPECT_FALSE(Find<QLabel>(*form, "lblAnimName")->text().contains(QChar(0x2026)));
}

TEST(WindowKinds, MainWindowIsNormalAndFixedDialogsOfferNoMaximising)
{
    FormRig rig;
    auto form = rig.makeForm();
    EXPECT_EQ(form->windowType(), Qt::Window);  // not a dialog transient for a hidden leader
    EXPECT_TRUE(form->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(form->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(form->minimumSize(), form->maximumSize());
    EXPECT_FALSE(form->windowIcon().isNull());

    TBitmapInfoForm info(form.get(), form->services());
    EXPECT_EQ(info.windowType(), Qt::Dialog);
    EXPECT_FALSE(info.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(info.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(info.minimumSize(), info.maximumSize());
}

TEST(OpenDialogs, ANameTypedWithoutExtensionFindsItsFileWhateverTheCase)
{
    test::TempDir dir;
    test::WriteBytes(dir.file("photo.bmp"), {1});
    test::WriteBytes(dir.file("logo.Sys"), {1});
    test::ScriptedDialogs runner;
    TDM1 dm(runner);
    runner.answers = {dir.file("photo"), dir.file("logo"), dir.file("new")};
    ASSERT_TRUE(dm.Execute(dm.OpenBitmapDialog, nullptr));
    EXPECT_EQ(dm.OpenBitmapDialog.FileName, dir.file("photo.bmp"));
    ASSERT_TRUE(dm.Execute(dm.OpenLogoDialog, nullptr));
    EXPECT_EQ(dm.OpenLogoDialog.FileName, dir.file("logo.Sys"));
    // A save dialog writes the name as typed.
    ASSERT_TRUE(dm.Execute(dm.SaveBitmapDialog, nullptr));
    EXPECT_EQ(dm.SaveBitmapDialog.FileName, dir.file("new.BMP"));

    // Qt's own dialog takes photo.bmp for "photo" instead of refusing it.
    dm.OpenBitmapDialog.FileName = dir.file("photo.bmp");
    const std::unique_ptr<QFileDialog> qt = MakeFileDialog(nullptr, dm.OpenBitmapDialog);
    qt->show();
    auto* edit = qt->findChild<QLineEdit*>("fileNameEdit");
    ASSERT_NE(edit, nullptr);
    // As the user has it: typing in the name box, which holds the focus.
    qt->activateWindow();
    QApplication::setActiveWindow(qt.get());
    edit->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return edit->hasFocus(); }));
    edit->setText(QStringLiteral("photo"));
    QMetaObject::invokeMethod(qt.get(), "accept");
    EXPECT_EQ(qt->result(), QDialog::Accepted);
    EXPECT_EQ(qt->selectedFiles(), QStringList{QString::fromStdString(dir.file("photo.bmp"))});
}

}  // namespace
}  // namespace glimmerly
