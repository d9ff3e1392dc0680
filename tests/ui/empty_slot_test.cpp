// SPDX-License-Identifier: GPL-3.0-or-later
// A slot emptied on purpose, by Delete on its page or its right-click
// menu: the page is as the window starts it, and the logo page's rules
// are those of a slot never chosen.
#include <gtest/gtest.h>

#include <filesystem>

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include "gui_fixture.h"
#include "logo/make_logo.h"

namespace glimmerly {
namespace {

using test::FormRig;
using test::FullSizeWithColors;
using test::ReadBytes;

// What the user sees of a page: each control's text, whether it can be
// used, and whether a picture shows.
std::vector<std::string> PageLook(const QWidget& form, const char* page)
{
    std::vector<std::string> look;
    for (const QWidget* w : Find<QWidget>(form, page)->findChildren<QWidget*>()) {
        std::string line = w->objectName().toStdString() + (w->isEnabled() ? " on" : " off");
        if (const auto* l = qobject_cast<const QLabel*>(w))
            line += " '" + l->text().toStdString() + "'" + (l->pixmap().isNull() ? "" : " picture");
        if (const auto* b = qobject_cast<const QAbstractButton*>(w))
            line += " '" + b->text().toStdString() + "'" + (b->isChecked() ? " checked" : "");
        if (const auto* e = qobject_cast<const QLineEdit*>(w))
            line += " '" + e->text().toStdString() + "'";
        look.push_back(line);
    }
    return look;
}

TEST(EmptySlot, EmptiedStaticSlotLooksAsAtStartAndTheAnimationAloneMakesTheLogo)
{
    // Delete with a control of the page focused, Delete straight after the
    // page's tab was chosen (the tab bar has the focus, not the page), and
    // the page's menu.
    for (const std::string way : {"Delete on the page", "Delete on the tabs", "the page's menu"}) {
        SCOPED_TRACE(way);
        FormRig rig;
        auto form = rig.makeForm();
        form->show();
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        const auto atStart = PageLook(*form, "tsStatic");
        EXPECT_FALSE(Find<QAction>(*form, "actStatEmpty")->isEnabled()) << "nothing to empty yet";

        test::WriteBmp(rig.dir.file("anim.bmp"), FullSizeWithColors(200));
        test::WriteBmp(rig.dir.file("still.bmp"), FullSizeWithColors(120));
        rig.choose(*form, form->AnimStuff, rig.dir.file("anim.bmp"));
        rig.choose(*form, form->StatStuff, rig.dir.file("still.bmp"));
        ASSERT_FALSE(Find<QPushButton>(*form, "btnCreate")->isEnabled()) << "too many colours together";

        ShowPage(*form, "tsStatic");
        QAction* empty = Find<QAction>(*form, "actStatEmpty");
        ASSERT_TRUE(empty->isEnabled());
        EXPECT_TRUE(Find<QMenu>(*form, "mnuStat")->actions().contains(empty));
        EXPECT_EQ(empty->text(), "&Empty this slot");
        // In the colour box, Delete deletes text.
        QLineEdit* colors = Find<QLineEdit>(*form, "edColors");
        colors->setFocus();
        colors->setCursorPosition(0);
        QTest::keyClick(colors, Qt::Key_Delete);
        EXPECT_EQ(colors->text(), "6");
        EXPECT_EQ(form->StatStuff.FileName, rig.dir.file("still.bmp"));
        if (way == "Delete on the page") {
            QPushButton* choose = Find<QPushButton>(*form, "btnStatChoose");
            choose->setFocus();
            QTest::keyClick(choose, Qt::Key_Delete);
        } else if (way == "Delete on the tabs") {
            QTabBar* tabs = Find<QTabWidget>(*form, "tabPages")->tabBar();
            tabs->setFocus();
            QTest::keyClick(tabs, Qt::Key_Delete);
        } else {
            empty->trigger();
        }

        EXPECT_EQ(form->StatStuff.Status, stEmpty);
        EXPECT_EQ(form->StatStuff.FileName, "");
        EXPECT_EQ(PageLook(*form, "tsStatic"), atStart);
        EXPECT_EQ(form->AnimStuff.FileName, rig.dir.file("anim.bmp")) << "the other slot stays";
        ASSERT_TRUE(Find<QPushButton>(*form, "btnCreate")->isEnabled());

        TBitmapStuff reference;
        TBitmapStuff anim;
        ASSERT_FALSE(ReadBitmap(rig.dir.file("anim.bmp"), anim).has_value());
        CountColors(anim);
        MakeLogo(anim, TBitmapStuff{}, Find<QCheckBox>(*form, "cbAnimForeground")->isChecked(), rig.dir.file("ref.sys"),
                 reference);
        ShowPage(*form, "tsLogo");
        rig.dialogs.answers.push_back(rig.dir.file("logo.sys"));
        Find<QPushButton>(*form, "btnCreate")->click();
        EXPECT_EQ(rig.messages.errorBoxes, std::vector<std::string>{});
        EXPECT_EQ(ReadBytes(rig.dir.file("logo.sys")), ReadBytes(rig.dir.file("ref.sys")));
        EXPECT_EQ(form->LogoStuff.FileName, rig.dir.file("logo.sys"));
    }
}

}  // namespace
}  // namespace glimmerly
