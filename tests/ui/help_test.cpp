// SPDX-License-Identifier: GPL-3.0-or-later
// Help in the window: F1 and the help button reach the right topics and
// pop-ups, pages carry their context, and the viewer's windows work.
#include <gtest/gtest.h>

#include <QApplication>

#include <QDialog>

#include <QHelpEvent>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTextBrowser>
#include <QTreeWidget>

#include "gui_fixture.h"
#include "ui/UpDown.h"

namespace glimmerly {
namespace {

using test::FormRig;
using Call = test::RecordingHelpViewer::Call;

// What the title bar's help button does when the user then clicks `widget`.
void HelpButtonClick(QWidget* widget)
{
    QHelpEvent event(QEvent::WhatsThis, QPoint(2, 2), widget->mapToGlobal(QPoint(2, 2)));
    // The event is handled before sendEvent returns, so a test can read the viewer's recorded
    // calls on its next line, with no event loop to run.
    QApplication::sendEvent(widget, &event);
}

TEST(HelpRoutingInWindow, F1AndHelpButtonReachTheRightContexts)
{
    FormRig rig;
    auto form = rig.makeForm();
    form->show();
    ShowPage(*form, "tsStatic");
    // The window has no fixed context: it answers with that of the page in front, so ShowPage has
    // to come before these checks.
    EXPECT_EQ(HelpContextOf(form.get()), THelpContext::StaticPage);
    EXPECT_EQ(HelpContextOf(Find<QTabWidget>(*form, "tabPages")), THelpContext::StaticPage);

    // The action is kept as a function so that a row touches its control only when its turn comes,
    // after the recorded calls of the row before have been cleared.
    struct Case {
        const char* what;
        std::function<void()> act;
        Call expected;
    };
    const Case cases[] = {
        {"F1 on a button opens the page's topic",
         [&] { QTest::keyClick(Find<QPushButton>(*form, "btnStatChoose"), Qt::Key_F1); },
         {"topic", THelpContext::StaticPage}},
        {"F1 on the colour edit too",
         [&] { QTest::keyClick(Find<QLineEdit>(*form, "edColors"), Qt::Key_F1); },
         {"topic", THelpContext::StaticPage}},
        {"help button on a button: its pop-up",
         [&] { HelpButtonClick(Find<QPushButton>(*form, "btnStatChoose")); },
         {"popup", THelpContext::StatChoose}},
        {"help button on the up-down",
         [&] { HelpButtonClick(Find<TUpDown>(*form, "udColors")); },
         {"popup", THelpContext::ColorsUpDown}},
        {"help button on the thumbnail: its panel's pop-up",
         [&] { HelpButtonClick(Find<QLabel>(*form, "imgStat")); },
         {"popup", THelpContext::StatThumbnail}},
        {"help button on the page: its full topic",
         [&] { HelpButtonClick(Find<QWidget>(*form, "tsStatic")); },
         {"topic", THelpContext::StaticPage}},
        {"help button on a label: the page it lies on",
         [&] { HelpButtonClick(Find<QLabel>(*form, "lblStatName")); },
         {"topic", THelpContext::StaticPage}},
    };
    for (const Case& c : cases) {
        rig.viewer.calls.clear();
        c.act();
        // The whole list is compared, so a row fails on a second request as well as on a missing
        // or wrong one.
        EXPECT_EQ(rig.viewer.calls, (std::vector<Call>{c.expected})) << c.what;
        // A flag left set here would turn the next row's pop-up request into a topic request, so
        // each request has to use it up.
        EXPECT_FALSE(rig.hook.F1Pressed) << c.what;
    }

    // F1 with a modifier, or any other key, clears the flag and asks nothing.
    rig.viewer.calls.clear();
    // Set by hand to stand for an F1 whose request never came; the plain A key below must clear
    // it.
    rig.hook.F1Pressed = true;
    QTest::keyClick(Find<QPushButton>(*form, "btnStatChoose"), Qt::Key_A);
    EXPECT_FALSE(rig.hook.F1Pressed);
    QTest::keyClick(Find<QPushButton>(*form, "btnStatChoose"), Qt::Key_F1, Qt::ControlModifier);
    EXPECT_TRUE(rig.viewer.calls.empty());

    // F1 pressed with no request following: the next help-button request
    // still opens the window's topic.
    rig.hook.F1Pressed = true;
    HelpButtonClick(Find<QPushButton>(*form, "btnStatChoose"));
    // The same click gave the StatChoose pop-up in the table above; the pending flag alone turns
    // it into the page's topic.
    EXPECT_EQ(rig.viewer.calls, (std::vector<Call>{{"topic", THelpContext::StaticPage}}));

    ShowPage(*form, "tsLogo");
    rig.viewer.calls.clear();
    // F1 and the help button follow each other here without a clear between them: the second call
    // is a pop-up only because the first request used up the flag.
    QTest::keyClick(Find<QPushButton>(*form, "btnLoad"), Qt::Key_F1);
    HelpButtonClick(Find<QPushButton>(*form, "btnLogoDetails"));
    EXPECT_EQ(rig.viewer.calls,
              (std::vector<Call>{{"topic", THelpContext::LogoPage}, {"popup", THelpContext::LogoDetails}}));
}

TEST(HelpRoutingInWindow, HelpButtonOpensFinderAndClosingQuits)
{
    FormRig rig;
    auto form = rig.makeForm();
    form->show();
    Find<QPushButton>(*form, "btnHelp")->click();
    EXPECT_EQ(rig.viewer.calls, (std::vector<Call>{{"finder", THelpContext::None}}));
    form->close();
    // Only the last call is looked at, since the finder request from the button is still in the
    // list before it.
    EXPECT_EQ(rig.viewer.calls.back(), (Call{"quit", THelpContext::None}));
}

// The installed help (the build's copy, with its picture beside it) shows
// the classic look's picture in its topic.
TEST(HelpViewer, TheClassicTopicShowsThePictureBesideTheHelpFile)
{
    test::RecordingMessages messages;
    TQtHelpViewer viewer(GLIMMERLY_HELP_FILE, messages);
    ASSERT_TRUE(viewer.showTopic(THelpContext::ClassicWindow));
    QTextBrowser* browser = viewer.topicBrowser();
    EXPECT_TRUE(browser->toPlainText().contains("New Logo from Picture"));
    // The browser is asked by the bare file name, without a folder, so finding the picture shows
    // that the browser itself looks in the right place.
    const QVariant picture = browser->loadResource(QTextDocument::ImageResource, QUrl("glimmerly-classic.png"));
    QImage image;
    ASSERT_TRUE(image.loadFromData(picture.toByteArray())) << "no picture beside " << GLIMMERLY_HELP_FILE;
    EXPECT_EQ(image.size(), QSize(320, 200));
    EXPECT_EQ(messages.reports, std::vector<std::string>{});
}

// One viewer goes through all its windows in order, and later steps lean on earlier ones: the
// Static page opened first has to stay in the browser until the find list replaces it.
TEST(HelpViewer, TopicsContentsIndexFindAndQuit)
{
    test::RecordingMessages messages;
    TQtHelpViewer viewer(GLIMMERLY_HELP_SOURCE, messages);
    ASSERT_TRUE(viewer.showTopic(THelpContext::StaticPage));
    ASSERT_NE(viewer.topicWindow(), nullptr);
    EXPECT_TRUE(viewer.topicWindow()->isVisible());
    EXPECT_TRUE(viewer.topicBrowser()->toPlainText().contains("The Static bitmap page"));

    ASSERT_TRUE(viewer.showFinder());
    QWidget* finder = viewer.finderWindow();
    ASSERT_NE(finder, nullptr);
    auto* contents = finder->findChild<QTreeWidget*>("contents");
    ASSERT_NE(contents, nullptr);
    EXPECT_EQ(contents->topLevelItemCount(), 9);  // the seven windows and pages, the import and classic dialogs

    auto* indexEdit = finder->findChild<QLineEdit*>("indexEdit");
    auto* indexList = finder->findChild<QListWidget*>("indexList");
    indexEdit->setText("tile");
    // Typing alone must select an entry; nothing is clicked and no events are run between setting
    // the text and this check.
    ASSERT_NE(indexList->currentItem(), nullptr);
    EXPECT_TRUE(indexList->currentItem()->text().startsWith("tile", Qt::CaseInsensitive));

    auto* findEdit = finder->findChild<QLineEdit*>("findEdit");
    auto* findList = finder->findChild<QListWidget*>("findList");
    findEdit->setText("transparent colour");
    // This has to stop the test when nothing is found, because item(0) of an empty list is null.
    ASSERT_GE(findList->count(), 1);
    emit findList->itemActivated(findList->item(0));
    // The check is only that the Static page has gone, so the help text may change which topic
    // comes first in the results.
    EXPECT_FALSE(viewer.topicBrowser()->toPlainText().contains("The Static bitmap page"));

    // A link in a topic leads to the other topic.
    ASSERT_TRUE(viewer.showTopic(THelpContext::AnimationPage));
    // The signal is raised directly, as a click on the link would raise it; "topic:" and a number
    // is the form in which TopicHtml writes its links.
    emit viewer.topicBrowser()->anchorClicked(QUrl("topic:35"));
    EXPECT_TRUE(viewer.topicBrowser()->toPlainText().contains("The Logo bitmap page"));

    // No topic has the number 99. The viewer answers false and stays silent, as the empty reports
    // at the end show; a report is for a help file that cannot be read.
    EXPECT_FALSE(viewer.showTopic(THelpContext{99}));
    viewer.quit();
    // After quit both accessors give null, so the finder and list pointers taken above must not be
    // used from here on.
    EXPECT_EQ(viewer.topicWindow(), nullptr);
    EXPECT_EQ(viewer.finderWindow(), nullptr);
    EXPECT_TRUE(messages.reports.empty());
}

TEST(HelpViewer, OpensBesideTheMainWindowAndTheDialogThatAskedAndLeavesThatDialogInFront)
{
    test::RecordingMessages messages;
    TQtHelpViewer viewer(GLIMMERLY_HELP_SOURCE, messages);
    QWidget main;
    main.setGeometry(0, 0, 300, 150);  // room on its right on the test screen (800x600)
    main.show();
    viewer.setPlacement("", &main);
    QDialog details(&main);
    // The dialog spans x 20 to 299 and y 40 to 259, so it hangs out below the main window, which
    // ends at y 149. A place under the main window alone could still cover the dialog.
    details.setGeometry(20, 40, 280, 220);
    details.setWindowModality(Qt::WindowModal);
    details.show();
    details.activateWindow();
    // Activation arrives through the event loop. Without this wait the later check that the dialog
    // is still active could fail for a reason that has nothing to do with help.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&details));
    ASSERT_EQ(QApplication::activeModalWidget(), &details);

    ASSERT_TRUE(viewer.showTopic(THelpContext::BitmapInfoWindow));
    QWidget* help = viewer.topicWindow();
    const QRect at = help->geometry();
    EXPECT_FALSE(at.intersects(main.geometry())) << at.x() << "," << at.y();
    EXPECT_FALSE(at.intersects(details.geometry())) << at.x() << "," << at.y();
    EXPECT_EQ(QApplication::activeWindow(), &details) << "the dialog keeps the front and the focus";

    // Moved over the dialog, the next F1 there moves it aside again.
    help->move(details.pos());
    // The same topic is asked for again on purpose: even with nothing new to show, the open window
    // has to be placed afresh.
    ASSERT_TRUE(viewer.showTopic(THelpContext::BitmapInfoWindow));
    EXPECT_FALSE(help->geometry().intersects(details.geometry()));
    EXPECT_FALSE(help->geometry().intersects(main.geometry()));
    details.close();
    viewer.quit();
}

TEST(HelpFinder, TheIndexAndFindTabsPutTheCursorInTheirField)
{
    test::RecordingMessages messages;
    TQtHelpViewer viewer(GLIMMERLY_HELP_SOURCE, messages);
    ASSERT_TRUE(viewer.showFinder());
    QWidget* finder = viewer.finderWindow();
    finder->activateWindow();
    // focusWidget is null while no window of the application is active, so the finder must be
    // active before the tabs are tried.
    ASSERT_TRUE(QTest::qWaitForWindowActive(finder));
    auto* tabs = finder->findChild<QTabWidget*>("tabs");
    // Tab 1 is the index and tab 2 the find page; the focus is read straight after the change, so
    // it has to move within that call.
    tabs->setCurrentIndex(1);
    EXPECT_EQ(QApplication::focusWidget(), finder->findChild<QLineEdit*>("indexEdit"));
    tabs->setCurrentIndex(2);
    EXPECT_EQ(QApplication::focusWidget(), finder->findChild<QLineEdit*>("findEdit"));
    viewer.quit();
}

TEST(HelpViewer, MissingHelpFileIsReported)
{
    test::RecordingMessages messages;
    TQtHelpViewer viewer("/nonexistent/glimmerly.HLP", messages);
    EXPECT_FALSE(viewer.showTopic(THelpContext::AnimationPage));
    // Exactly one report, and an ASSERT because the next line reads the first element.
    ASSERT_EQ(messages.reports.size(), 1u);
    EXPECT_NE(messages.reports[0].find("/nonexistent/glimmerly.HLP"), std::string::npos);
}

}  // namespace
}  // namespace glimmerly
