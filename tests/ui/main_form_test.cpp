// SPDX-License-Identifier: GPL-3.0-or-later
// The main window: its pages, their controls and help topics, start-up and close with the
// settings file, choosing bitmaps, the Foreground pair and the error guard.
#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>
#include <map>
#include <sstream>

#include <QAbstractButton>
#include <QCheckBox>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTest>

#include "gui_fixture.h"
#include "helpfile/help_file.h"
#include "platform/io_error.h"
#include "ui/UpDown.h"
#include "settings/ini_file.h"
#include "rules/page_decisions.h"

namespace glimmerly {
namespace {

using test::FormRig;

// Reads the help source in one piece, in binary mode so that no line end is translated before the
// parser sees it. The tests thus look topics up in the real help text, and a control whose topic
// is missing there fails.
HelpFile ShippedHelpFile()
{
    std::ifstream in(GLIMMERLY_HELP_SOURCE, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return HelpFile::parse(text.str());
}

// The title of the topic a help request about `widget` opens; empty when
// the help file has none.
std::string TopicTitleOf(const HelpFile& file, const QWidget* widget)
{
    // The lookup takes two steps: the widget gives its help context, and the context's number is
    // the key into the file. An unknown number gives a null topic, which becomes an empty title
    // and so fails against the titles expected below.
    const HelpTopic* topic = file.find(ContextNumber(HelpContextOf(widget)));
    return topic ? topic->title : std::string();
}

TEST(MainForm, PagesShowTheirCaptionsStatesAndHelpTopics)
{
    FormRig rig;
    auto form = rig.makeForm();
    EXPECT_EQ(form->windowTitle(), "Glimmerly - Windows 95 Animated Logo Maker");
    EXPECT_EQ(form->size(), QSize(414, 180));
    // Equal minimum and maximum sizes are what make the window's size fixed.
    EXPECT_EQ(form->minimumSize(), form->maximumSize());
    EXPECT_TRUE(form->windowFlags() & Qt::WindowContextHelpButtonHint);
    // A main window: it minimises, but its fixed size offers no maximising.
    EXPECT_TRUE(form->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(form->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(form->font().family(), "Arial");
    EXPECT_EQ(form->font().pixelSize(), 12);

    const HelpFile help = ShippedHelpFile();
    // Asked about the window itself, help gives the topic of the Animation page, which is checked
    // below to be the page in front at the start.
    EXPECT_EQ(TopicTitleOf(help, form.get()), "The Animation bitmap page");
    auto* tabs = Find<QTabWidget>(*form, "tabPages");
    const std::pair<const char*, const char*> pages[] = {{"&Animation bitmap", "The Animation bitmap page"},
                                                         {"&Static bitmap", "The Static bitmap page"},
                                                         {"Logo &bitmap", "The Logo bitmap page"},
                                                         {"H&elp", "The Help page"}};
    // Fatal, because the loop below asks for four page widgets by index and a missing one would be
    // null.
    ASSERT_EQ(tabs->count(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(tabs->tabText(i), pages[i].first);
        EXPECT_EQ(TopicTitleOf(help, tabs->widget(i)), pages[i].second) << pages[i].first;
    }
    EXPECT_EQ(tabs->currentWidget(), Find<QWidget>(*form, "tsAnimation"));

    // Each control by its name: what it says, whether it is offered before
    // anything is chosen, and the topic Shift+F1 on it opens.
    struct Control {
        const char* name;
        // Null for the panels, the edit and the up-down, which are not QAbstractButtons and have
        // no caption; the loop then skips the caption check.
        const char* caption;
        // The state before a bitmap is chosen. What opens a file or makes a picture is offered at
        // once, while what works on a chosen bitmap waits for one.
        bool enabled;
        const char* topic;
    };
    const Control controls[] = {
        {"btnAnimChoose", "&Choose...", true, "Choose (animation bitmap)"},
        {"btnAnimDetails", "&Details...", false, "Details (animation bitmap)"},
        {"btnAnimResize", "&Tile/Chop...", false, "Tile/Chop (animation bitmap)"},
        {"btnAnimCenter", "Ce&nter...", false, "Center"},
        {"btnPalette", "&Palette...", false, "Palette"},
        {"btnGenerate", "&Generate....", true, "Generate"},
        {"cbAnimForeground", "F&oreground", true, "Foreground (animation bitmap)"},
        {"pnlAnim", nullptr, true, "Animation thumbnail"},
        {"btnStatChoose", "&Choose...", true, "Choose (static bitmap)"},
        {"btnStatDetails", "&Details...", false, "Details (static bitmap)"},
        {"btnStatResize", "&Tile/Chop...", false, "Tile/Chop (static bitmap)"},
        {"btnStatCenter", "Ce&nter...", false, "Center"},
        {"btnFewerColors", "&Fewer Colors...", false, "Fewer Colors"},
        {"edColors", nullptr, false, "Number of colours to keep"},
        {"udColors", nullptr, false, "Colours up-down"},
        {"cbStatForeground", "F&oreground", true, "Foreground (static bitmap)"},
        {"pnlStat", nullptr, true, "Static thumbnail"},
        {"btnCreate", "&Create...", false, "Create"},
        {"btnLogoDetails", "&Details...", false, "Details (logo bitmap)"},
        {"btnLoad", "&Load...", true, "Load"},
        {"btnPreview", "&Preview", false, "Preview"},
        {"btnExport", "E&xport GIF...", false, "Export GIF"},
        {"btnInstall", "&Install...", false, "Install"},
        {"cbFullScreen", "Preview at &640x400", true, "Preview at 640x400"},
        {"cbFourByThree", "As on a &4:3 monitor", true, "As on a 4:3 monitor"},
        {"pnlLogo", nullptr, true, "Logo thumbnail"},
        {"btnHelp", "&Help", true, "Help"},
    };
    for (const Control& c : controls) {
        auto* widget = Find<QWidget>(*form, c.name);
        EXPECT_EQ(widget->isEnabled(), c.enabled) << c.name;
        EXPECT_EQ(TopicTitleOf(help, widget), c.topic) << c.name;
        // Topics of single controls must be pop-ups. The topics of the pages, checked above, are
        // compared by title alone.
        EXPECT_TRUE(IsPopupContext(ContextNumber(HelpContextOf(widget)))) << c.name << " opens a pop-up";
        if (c.caption) {
            EXPECT_EQ(Find<QAbstractButton>(*form, c.name)->text().toStdString(), c.caption) << c.name;
        }
    }
    // Each page's default button is the default while its page is in front.
    const std::pair<const char*, const char*> defaults[] = {
        {"tsStatic", "btnStatChoose"}, {"tsLogo", "btnCreate"}, {"tsAnimation", "btnAnimChoose"}};
    // The page has to be brought to the front before its button is asked. Animation comes last
    // although it was in front at the start, so the default is also seen to move back on return.
    for (const auto& [page, button] : defaults) {
        ShowPage(*form, page);
        EXPECT_TRUE(Find<QPushButton>(*form, button)->isDefault()) << button;
    }

    // At the start the animation is the foreground and the static bitmap is not; the Foreground
    // test further down relies on this pair of states.
    EXPECT_TRUE(Find<QCheckBox>(*form, "cbAnimForeground")->isChecked());
    EXPECT_FALSE(Find<QCheckBox>(*form, "cbStatForeground")->isChecked());
    EXPECT_FALSE(Find<QCheckBox>(*form, "cbFullScreen")->isChecked());
    // The edit and its up-down are both disabled here, yet already agree on the lowest value, 2.
    EXPECT_EQ(Find<QLineEdit>(*form, "edColors")->text(), "2");
    EXPECT_EQ(Find<TUpDown>(*form, "udColors")->min(), 2);
    EXPECT_EQ(Find<TUpDown>(*form, "udColors")->position(), 2);
    const std::pair<const char*, const char*> labels[] = {
        {"lblAnimName", "(none)"}, {"lblAnimColors", ""}, {"lblAnimSize", ""},
        {"lblStatName", "(none)"}, {"lblStatColors", ""}, {"lblStatSize", ""},
        {"lblLogoName", "(none)"}, {"lblLogoColors", ""}, {"lblVersion", "Glimmerly, version 1.0"},
    };
    for (const auto& [name, text] : labels)
        EXPECT_EQ(Find<QLabel>(*form, name)->text().toStdString(), text) << name;
    // Each thumbnail fills the inside of its frame.
    for (const auto& [panel, image] : {std::pair{"pnlAnim", "imgAnim"}, {"pnlStat", "imgStat"}, {"pnlLogo", "imgLogo"}})
        EXPECT_EQ(Find<QLabel>(*form, image)->geometry(), Find<QFrame>(*form, panel)->contentsRect()) << image;
    EXPECT_FALSE(Find<QLabel>(*form, "imgAbout")->pixmap().isNull());
    EXPECT_EQ(Find<QLabel>(*form, "imgAbout")->pixmap().size(), QSize(64, 64));
}

// On every page each control has a name, stands wholly on the page, and
// covers no other in part (a picture may lie inside its frame).
TEST(MainForm, ControlsOfAPageStayOnItAndApart)
{
    FormRig rig;
    auto form = rig.makeForm();
    // Shown first, because the geometry compared below is settled only once the window and its
    // pages have been laid out.
    form->show();
    for (const char* name : {"tsAnimation", "tsStatic", "tsLogo", "tsAbout"}) {
        ShowPage(*form, name);
        auto* page = Find<QWidget>(*form, name);
        // Lets the pending layout and resize events of the page just brought forward run before
        // its geometry is read.
        QApplication::processEvents();
        std::vector<QWidget*> controls;
        // Direct children only: geometry() is relative to the parent, so only siblings can be
        // compared with one another and with the page's own rectangle.
        for (QWidget* w : page->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            // Every control has a name: tests, like the user, find it by that.
            EXPECT_FALSE(w->objectName().isEmpty()) << "a control of " << name << " without a name";
            controls.push_back(w);
        }
        // With no controls found, the loops below would pass without checking anything.
        ASSERT_FALSE(controls.empty()) << name;
        for (QWidget* a : controls) {
            EXPECT_TRUE(page->rect().contains(a->geometry())) << a->objectName().toStdString() << " leaves " << name;
            for (QWidget* b : controls) {
                const QRect ra = a->geometry(), rb = b->geometry();
                // Rectangles that merely touch share no pixel and do not intersect. For example,
                // QRect(0, 0, 10, 10) ends at x = 9, so a neighbour starting at x = 10 is apart.
                if (a == b || !ra.intersects(rb))
                    continue;
                // One rectangle wholly inside the other is allowed, which is how a thumbnail lies
                // in its frame. Each pair comes up in both orders, so a real overlap is reported
                // twice.
                EXPECT_TRUE(ra.contains(rb) || rb.contains(ra))
                    << a->objectName().toStdString() << " and " << b->objectName().toStdString() << " overlap";
            }
        }
    }
}

// A thumbnail's frame is drawn on all four edges, against the page.
TEST(MainForm, ThumbnailFramesAreClosed)
{
    FormRig rig;
    auto form = rig.makeForm();
    form->show();
    for (QFrame* panel :
         {Find<QFrame>(*form, "pnlAnim"), Find<QFrame>(*form, "pnlStat"), Find<QFrame>(*form, "pnlLogo")}) {
        // grab() renders the panel into a pixmap itself, so the panels on pages that are not in
        // front can be examined without turning to them.
        const QImage frame = panel->grab().toImage();
        const QColor page = panel->parentWidget()->palette().color(QPalette::Window);
        const int w = frame.width(), h = frame.height();
        SCOPED_TRACE(panel->objectName().toStdString());
        // Seen, not just different: white on a light grey page is not.
        const auto seen = [&](int x, int y) {
            // Lightness runs from 0 to 255, and a step of 32 counts as visible. White (255) on a
            // page of 240 differs by 15 and fails; a grey of 128 on that page differs by 112 and
            // passes.
            return std::abs(frame.pixelColor(x, y).lightness() - page.lightness()) >= 32;
        };
        // One pixel in the middle of each edge is sampled. Corners are avoided because a corner
        // belongs to two edges and could hide that one of them is missing. The last column and row
        // are w - 1 and h - 1.
        EXPECT_TRUE(seen(w / 2, 0)) << "top";
        EXPECT_TRUE(seen(0, h / 2)) << "left";
        EXPECT_TRUE(seen(w / 2, h - 1)) << "bottom";
        EXPECT_TRUE(seen(w - 1, h / 2)) << "right";
    }
}

// Each control of a page has its own accelerator letter, so Alt and the
// letter presses it rather than moving the focus between two of them.
TEST(MainForm, EveryButtonOfAPageHasALetterOfItsOwn)
{
    FormRig rig;
    auto form = rig.makeForm();
    for (QWidget* page : {Find<QWidget>(*form, "tsAnimation"), Find<QWidget>(*form, "tsStatic"),
                          Find<QWidget>(*form, "tsLogo"), Find<QWidget>(*form, "tsAbout")}) {
        // A fresh map for each page: a letter must be unique within its page but may come back on
        // another, as the "C" of "&Choose..." does on both bitmap pages.
        std::map<QChar, QString> letters;
        for (QAbstractButton* b : page->findChildren<QAbstractButton*>()) {
            const QString text = b->text();
            const qsizetype amp = text.indexOf(QLatin1Char('&'));
            if (b->objectName().isEmpty() || b->objectName() == QStringLiteral("cbFullScreen"))
                continue;  // parts of other controls, and the one box without a letter
            // indexOf gives -1 when there is no "&". Stopping here keeps the next line from taking
            // the first character of the caption for a letter.
            ASSERT_GE(amp, 0) << b->objectName().toStdString() << " has no letter";
            const QChar letter = text.at(amp + 1).toLower();
            // The streamed text is evaluated only on failure, so letters[letter] does not slip an
            // empty entry into the map when the letter is new.
            EXPECT_FALSE(letters.count(letter))
                << page->objectName().toStdString() << ": " << b->objectName().toStdString() << " and "
                << letters[letter].toStdString() << " share " << letter.toLatin1();
            letters[letter] = b->objectName();
        }
    }
}

// Tab walks each page's controls in the order they stand, top to bottom.
TEST(MainForm, TabOrderOfEachPage)
{
    FormRig rig;
    auto form = rig.makeForm();
    // The expected lists include buttons that are disabled at the start, such as btnAnimDetails: a
    // disabled control keeps its place in the focus chain.
    const std::pair<QWidget*, std::vector<std::string>> pages[] = {
        {Find<QWidget>(*form, "tsAnimation"),
         {"btnAnimChoose", "btnAnimDetails", "btnAnimResize", "btnAnimCenter", "btnPalette", "btnGenerate",
          "cbAnimForeground"}},
        {Find<QWidget>(*form, "tsStatic"),
         {"btnStatChoose", "btnStatDetails", "btnStatResize", "btnStatCenter", "btnFewerColors", "edColors",
          "cbStatForeground"}},
        {Find<QWidget>(*form, "tsLogo"),
         {"btnCreate", "btnLogoDetails", "btnLoad", "btnNewFromPicture", "btnPreview", "btnExport", "btnInstall",
          "cbFullScreen", "cbFourByThree"}},
        {Find<QWidget>(*form, "tsAbout"), {"btnHelp"}},
    };
    for (const auto& [page, expected] : pages) {
        std::vector<std::string> order;
        // The focus chain is a ring through the whole window, so the walk starts after the form
        // and ends on coming back to it. Reading the chain instead of pressing Tab also reaches
        // disabled controls and pages that are not in front. The filter keeps descendants of this
        // page that accept Tab; udColors is not in the expected list, so it must not be a Tab
        // stop.
        for (QWidget* w = form->nextInFocusChain(); w != form.get(); w = w->nextInFocusChain())
            if (page->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus))
                order.push_back(w->objectName().toStdString());
        EXPECT_EQ(order, expected) << page->objectName().toStdString();
    }
}

TEST(MainForm, FirstStartTestsTheDisplayOnceAndStoresIt)
{
    FormRig rig;
    // Precondition of the test: there is no settings file yet, so this really is a first start.
    // F_OK asks for existence alone.
    ASSERT_NE(access(rig.iniFileName.c_str(), F_OK), 0);
    {
        // The inner block destroys this form before the file is read and the second form is made,
        // as when the program has ended and is started again.
        auto form = rig.makeForm();
        EXPECT_EQ(rig.displayTests, 1);
        EXPECT_TRUE(form->CanDo640x400);
    }
    // 2 is the stored form of "can". The default of 0 makes a missing entry fail here too.
    EXPECT_EQ(IniFile(rig.iniFileName).readInteger("Settings", "CanDo640x400", 0), 2);
    // From now on the display would answer no. Were it tested again, the count would rise to 2 and
    // the box below would be disabled; both checks show that the stored answer was used.
    rig.canSwitch = false;
    auto again = rig.makeForm();
    EXPECT_EQ(rig.displayTests, 1);  // the stored answer holds
    EXPECT_TRUE(Find<QCheckBox>(*again, "cbFullScreen")->isEnabled());
    EXPECT_TRUE(rig.messages.reports.empty());
}

TEST(MainForm, PreviewAt640x400DependsOnlyOnThe640x400Test)
{
    struct Case {
        // What the settings file holds beforehand; 0 stands for no entry at all.
        int stored;
        bool canSwitch;
        bool enabled;
    };
    const Case cases[] = {
        {0, true, true},
        {0, false, false},
        {2, false, true},  // stored "can": no test
        {1, true, false},  // stored "cannot" holds even on a capable display
    };
    for (const Case& c : cases) {
        // A new rig for each case, so that neither the settings file nor the count of display
        // tests carries over from the case before.
        FormRig rig;
        // For 0 nothing is written, so the form finds no entry, which is the situation that calls
        // for a display test.
        if (c.stored)
            IniFile(rig.iniFileName).writeInteger("Settings", "CanDo640x400", c.stored);
        rig.canSwitch = c.canSwitch;
        auto form = rig.makeForm();
        EXPECT_EQ(Find<QCheckBox>(*form, "cbFullScreen")->isEnabled(), c.enabled) << c.stored << c.canSwitch;
        // A stored answer, whether 1 or 2, must keep the display from being tested; without one it
        // is tested exactly once.
        EXPECT_EQ(rig.displayTests, c.stored ? 0 : 1);
    }
}

TEST(MainForm, UnwritableSettingsFileNeitherStopsOpeningNorClosingAndIsReportedOnce)
{
    FormRig rig;
    // A plain file where the settings folder should be: no folder can be made there.
    test::WriteBytes(rig.dir.file("not a folder"), {1});
    // The path leads through a plain file as if it were a folder. That fails for every user, even
    // one whom file permissions do not stop. It must be set before the form is made, because the
    // form reads and writes its settings there.
    rig.iniFileName = rig.dir.file("not a folder/glimmerly.INI");
    auto form = rig.makeForm();
    form->show();
    // The report is waited for with the event loop running, for up to five seconds, since it need
    // not have arrived when show() returns. Fatal, because the first report is read next.
    ASSERT_TRUE(QTest::qWaitFor([&] { return rig.messages.reports.size() == 1u; }, 5000));
    EXPECT_EQ(rig.messages.reports[0], "Unable to write to " + rig.iniFileName);
    // Fully set up all the same: slots wired, help installed.
    rig.choose(*form, form->AnimStuff, std::nullopt);
    EXPECT_EQ(rig.dialogs.shown.size(), 1u);
    EXPECT_TRUE(form->close());
    EXPECT_FALSE(form->isVisible());
    // Closing saves the window's placement, which cannot be written either, yet the count must
    // stay at the one report from opening.
    EXPECT_EQ(rig.messages.reports.size(), 1u);
    EXPECT_EQ(rig.viewer.calls.back().what, "quit");
}

TEST(MainForm, PlacementIsRestoredInsideTheScreenAndSavedOnClose)
{
    FormRig rig;
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    {
        IniFile ini(rig.iniFileName);
        // A stored position 500 pixels beyond the right and bottom edges, as might be left from a
        // larger screen.
        ini.writeInteger("MainForm", "Left", screen.width() + 500);
        ini.writeInteger("MainForm", "Top", screen.height() + 500);
    }
    auto form = rig.makeForm();
    // The outer size, window frame included, is what has to fit on the screen; size() alone would
    // leave the frame out.
    const QSize outer = form->frameGeometry().size();
    // The window is pulled back until it ends one pixel short of both edges. On an 800x600 screen
    // with an outer size of 414x180, the corner lands at 800 - 414 - 1 = 385 and 600 - 180 - 1 =
    // 419.
    EXPECT_EQ(form->frameGeometry().topLeft(),
              QPoint(screen.width() - outer.width() - 1, screen.height() - outer.height() - 1));

    form->show();
    // For a top-level window move() places the corner of the frame, so the same 37 and 41 are
    // expected in the file and in frameGeometry().
    form->move(37, 41);
    EXPECT_TRUE(form->close());
    const IniFile ini(rig.iniFileName);
    EXPECT_EQ(ini.readInteger("MainForm", "Left", 0), 37);
    EXPECT_EQ(ini.readInteger("MainForm", "Top", 0), 41);
    // A stored position that lies on the screen must come back unchanged, without the correction
    // seen above.
    auto again = rig.makeForm();
    EXPECT_EQ(again->frameGeometry().topLeft(), QPoint(37, 41));
}

TEST(MainForm, NeverPlacedOpensCentred)
{
    FormRig rig;
    auto form = rig.makeForm();
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const QSize outer = form->frameGeometry().size();
    // With no stored position, half of the free space goes on each side. On an 800x600 screen an
    // outer size of 414x180 gives (800 - 414) / 2 = 193 and (600 - 180) / 2 = 210.
    EXPECT_EQ(form->frameGeometry().topLeft(),
              QPoint((screen.width() - outer.width()) / 2, (screen.height() - outer.height()) / 2));
}

// A bitmap that must be resized, chosen on either page: what the page
// decisions say of it reaches each of that page's controls.
TEST(ChooseBitmap, WrongSizeBitmapShowsOnItsOwnPage)
{
    struct Page {
        bool animation;
        int width, height;
        // Whether the page's Center button is to be enabled: not for 640x480, but for 639x399.
        bool center;
        const char* file;
    };
    const Page pages[] = {
        {true, 640, 480, false, "big.bmp"},
        {false, 639, 399, true, "small.bmp"},
    };
    for (const Page& c : pages) {
        SCOPED_TRACE(c.file);
        FormRig rig;
        auto form = rig.makeForm();
        test::BitmapLayout spec;
        spec.width = c.width;
        spec.height = c.height;
        const std::string path = rig.dir.file(c.file);
        test::WriteBmp(path, spec);
        // A reference to the form's own record, not a copy, so that Status below shows what
        // choosing did to the form.
        TBitmapStuff& slot = c.animation ? form->AnimStuff : form->StatStuff;
        rig.choose(*form, slot, path);

        QLabel* name = c.animation ? Find<QLabel>(*form, "lblAnimName") : Find<QLabel>(*form, "lblStatName");
        QLabel* size = c.animation ? Find<QLabel>(*form, "lblAnimSize") : Find<QLabel>(*form, "lblStatSize");
        QLabel* colors = c.animation ? Find<QLabel>(*form, "lblAnimColors") : Find<QLabel>(*form, "lblStatColors");
        QLabel* thumbnail = c.animation ? Find<QLabel>(*form, "imgAnim") : Find<QLabel>(*form, "imgStat");
        // A wrong size is no refusal: the bitmap is accepted without a box, and its status and the
        // size label say that it must be resized.
        EXPECT_TRUE(rig.messages.errorBoxes.empty());
        EXPECT_EQ(slot.Status, stMustResize);
        EXPECT_EQ(name->text().toStdString(), c.file);
        EXPECT_EQ(size->text().toStdString(),
                  std::to_string(c.width) + "x" + std::to_string(c.height) + " (must resize)");
        // Nothing is said of colours as long as the size is wrong.
        EXPECT_EQ(colors->text(), "");
        EXPECT_TRUE(
            (c.animation ? Find<QPushButton>(*form, "btnAnimDetails") : Find<QPushButton>(*form, "btnStatDetails"))
                ->isEnabled());
        EXPECT_TRUE(
            (c.animation ? Find<QPushButton>(*form, "btnAnimResize") : Find<QPushButton>(*form, "btnStatResize"))
                ->isEnabled());
        EXPECT_EQ((c.animation ? Find<QPushButton>(*form, "btnAnimCenter") : Find<QPushButton>(*form, "btnStatCenter"))
                      ->isEnabled(),
                  c.center);
        // Neither the palette nor the logo can be worked on from a bitmap of the wrong size,
        // whichever page it is on.
        EXPECT_FALSE(Find<QPushButton>(*form, "btnPalette")->isEnabled());
        EXPECT_FALSE(Find<QPushButton>(*form, "btnCreate")->isEnabled());
        // Stretched into the frame, top-left kept: 640x480 shows at 133x100.
        const ThumbnailSize shown = ThumbnailSizeFor(c.width, c.height);
        // This expectation comes from the same rule that the form follows, so it shows that the
        // form applies the rule. The fixed figures below pin the rule itself for one case: 640x480
        // brought to a height of 100 is 640 * 100 / 480 = 133 wide, rounded down.
        EXPECT_EQ(thumbnail->geometry(), QRect(1, 1, shown.width, shown.height));
        if (c.animation) {
            EXPECT_EQ(thumbnail->geometry(), QRect(1, 1, 133, 100));
        }
        EXPECT_FALSE(thumbnail->pixmap().isNull());

        // The dialog shown was the choose dialog, and it keeps the last name.
        ASSERT_EQ(rig.dialogs.shown.size(), 1u);
        EXPECT_EQ(rig.dialogs.shown[0].Title, "Open Bitmap File");
        // Opens the dialog once more and cancels it, just to see which name it offers.
        rig.choose(*form, slot, std::nullopt);
        EXPECT_EQ(rig.dialogs.shown[1].FileName, path);
    }
}

TEST(ChooseBitmap, TooManyColoursAskForFewerAndFewEnoughEnableCreate)
{
    FormRig rig;
    auto form = rig.makeForm();
    const std::string anim = rig.dir.file("anim.bmp");
    const std::string stat57 = rig.dir.file("stat57.bmp");
    const std::string stat56 = rig.dir.file("stat56.bmp");
    // The colour counts sit on either side of the limit: 200 + 56 = 256 fills a 256-colour palette
    // exactly, and 57 is one too many.
    test::WriteBmp(anim, test::FullSizeWithColors(200));
    test::WriteBmp(stat57, test::FullSizeWithColors(57));
    test::WriteBmp(stat56, test::FullSizeWithColors(56));

    rig.choose(*form, form->AnimStuff, anim);
    EXPECT_EQ(Find<QLabel>(*form, "lblAnimSize")->text(), "320x400 (200 colors)");
    EXPECT_EQ(Find<QLabel>(*form, "lblAnimColors")->text(), "Uses 200 colors");
    EXPECT_TRUE(Find<QPushButton>(*form, "btnPalette")->isEnabled());
    EXPECT_TRUE(Find<QPushButton>(*form, "btnCreate")->isEnabled());  // the animation alone makes a logo
    // A 320x400 bitmap is shown at 160x100, so its width is halved but its height quartered; the
    // thumbnail does not keep the ratio of the pixels.
    EXPECT_EQ(Find<QLabel>(*form, "imgAnim")->geometry(), QRect(1, 1, 160, 100));

    rig.choose(*form, form->StatStuff, stat57);
    EXPECT_EQ(Find<QLabel>(*form, "lblStatColors")->text(), "Must reduce colors");
    // The edit, the up-down's maximum and its position all move to 56, the most colours the
    // animation leaves free, so the value offered is the largest one that fits.
    EXPECT_EQ(Find<QLineEdit>(*form, "edColors")->text(), "56");
    EXPECT_EQ(Find<TUpDown>(*form, "udColors")->max(), 56);
    EXPECT_EQ(Find<TUpDown>(*form, "udColors")->position(), 56);
    EXPECT_TRUE(Find<QPushButton>(*form, "btnFewerColors")->isEnabled());
    EXPECT_TRUE(Find<QLineEdit>(*form, "edColors")->isEnabled());
    EXPECT_TRUE(Find<TUpDown>(*form, "udColors")->isEnabled());
    // The animation alone had enabled Create. A static bitmap with too many colours takes it away
    // until the colours are reduced or another file is chosen.
    EXPECT_FALSE(Find<QPushButton>(*form, "btnCreate")->isEnabled());

    // Choosing a file that fits replaces the other one: Create comes back, and the controls for
    // fewer colours are disabled again with the edit emptied.
    rig.choose(*form, form->StatStuff, stat56);
    EXPECT_EQ(Find<QLabel>(*form, "lblStatColors")->text(), "Uses 56 colors");
    EXPECT_TRUE(Find<QPushButton>(*form, "btnCreate")->isEnabled());
    EXPECT_FALSE(Find<QPushButton>(*form, "btnFewerColors")->isEnabled());
    EXPECT_FALSE(Find<QLineEdit>(*form, "edColors")->isEnabled());
    EXPECT_EQ(Find<QLineEdit>(*form, "edColors")->text(), "");

    // A wrong-size animation bitmap takes Create away again.
    test::BitmapLayout wide;
    wide.width = 640;
    wide.height = 480;
    test::WriteBmp(rig.dir.file("wide.bmp"), wide);
    // Create depends on both slots: the static bitmap still fits, but the animation bitmap no
    // longer does. Palette goes as well.
    rig.choose(*form, form->AnimStuff, rig.dir.file("wide.bmp"));
    EXPECT_FALSE(Find<QPushButton>(*form, "btnCreate")->isEnabled());
    EXPECT_FALSE(Find<QPushButton>(*form, "btnPalette")->isEnabled());
    EXPECT_TRUE(rig.messages.errorBoxes.empty());
}

// Everything a bitmap page shows of its slot, and the buttons that follow it.
struct PageState {
    std::string fileName;
    TBitmapStatus status;
    ColorTable palette;
    QString name, size, colors;
    // The first three belong to the slot's own page. The last three are single buttons of the
    // window and read the same for either slot. The underscore keeps the Palette button's state
    // apart from the colour table above.
    bool details, resize, center, palette_, create, fewer;
    // Kept as a QImage because images compare by content, which a QPixmap does not offer.
    QImage thumbnail;
    // The defaulted comparison covers every member, so a field added here is compared without
    // further work, but StateOf must then fill it in too.
    bool operator==(const PageState&) const = default;
};

PageState StateOf(TMainForm& form, TBitmapStuff& slot)
{
    // The page is told by the address of the slot, so callers must pass the form's own member; a
    // copy of AnimStuff would be taken for the static one.
    const bool anim = &slot == &form.AnimStuff;
    // The values fill PageState by position. The order must match its members: two of the booleans
    // swapped would still compile and compare the wrong buttons.
    return {slot.FileName,
            slot.Status,
            slot.Palette,
            (anim ? Find<QLabel>(form, "lblAnimName") : Find<QLabel>(form, "lblStatName"))->text(),
            (anim ? Find<QLabel>(form, "lblAnimSize") : Find<QLabel>(form, "lblStatSize"))->text(),
            (anim ? Find<QLabel>(form, "lblAnimColors") : Find<QLabel>(form, "lblStatColors"))->text(),
            (anim ? Find<QPushButton>(form, "btnAnimDetails") : Find<QPushButton>(form, "btnStatDetails"))->isEnabled(),
            (anim ? Find<QPushButton>(form, "btnAnimResize") : Find<QPushButton>(form, "btnStatResize"))->isEnabled(),
            (anim ? Find<QPushButton>(form, "btnAnimCenter") : Find<QPushButton>(form, "btnStatCenter"))->isEnabled(),
            Find<QPushButton>(form, "btnPalette")->isEnabled(),
            Find<QPushButton>(form, "btnCreate")->isEnabled(),
            Find<QPushButton>(form, "btnFewerColors")->isEnabled(),
            (anim ? Find<QLabel>(form, "imgAnim") : Find<QLabel>(form, "imgStat"))->pixmap().toImage()};
}

TEST(ChooseBitmap, CancelAndEveryRefusalKeepThePageAsItWas)
{
    FormRig rig;
    auto form = rig.makeForm();
    const std::string anim = rig.dir.file("anim.bmp");
    const std::string stat = rig.dir.file("stat.bmp");
    test::WriteBmp(anim, test::FullSizeWithColors(10));
    test::WriteBmp(stat, test::FullSizeWithColors(5));
    test::BitmapLayout deep;
    // 24 bits a pixel make 2^24 = 16777216 colours, the number expected in the message below.
    deep.bitCount = 24;
    const std::string deepPath = rig.dir.file("deep.bmp");
    test::WriteBmp(deepPath, deep);
    const std::string textPath = rig.dir.file("notes.txt");
    // The content is a valid bitmap, so the extension is the one reason left for refusing this
    // file.
    test::WriteBmp(textPath, test::FullSizeWithColors(5));
    test::BitmapLayout shortLayout = test::FullSizeWithColors(20);
    // Cuts the file within its pixels. The BMP headers and the 256-entry palette take 14 + 40 +
    // 1024 = 1078 bytes, and 100 rows of 320 bytes follow out of the 400 that the header
    // announces. The file therefore passes as a 256-colour bitmap and fails while its pixels are
    // read.
    shortLayout.truncateTo = 1078 + 320 * 100;
    const std::string shortPath = rig.dir.file("short.bmp");
    test::WriteBmp(shortPath, shortLayout);
    rig.choose(*form, form->AnimStuff, anim);
    rig.choose(*form, form->StatStuff, stat);
    // Both pages must hold a good bitmap first; on empty pages a refusal that cleared a slot could
    // go unnoticed.
    ASSERT_EQ(form->AnimStuff.Status, stFullSize);
    ASSERT_EQ(form->StatStuff.Status, stFullSize);
    ASSERT_TRUE(Find<QPushButton>(*form, "btnCreate")->isEnabled());
    ASSERT_TRUE(rig.messages.errorBoxes.empty());

    const std::string importHint = "\n\nChoose it under \"Other pictures\" to import it as a 256-color bitmap.";
    struct Case {
        std::optional<std::string> typed;  // nullopt: Cancel
        std::string otherFile;             // the other page's file, under another form of its path
        std::string box;                   // "" when no box
        std::string report;
    };
    // Every case runs against both pages, since each refusal has to hold whichever page the dialog
    // was opened from.
    for (TBitmapStuff* slot : {&form->AnimStuff, &form->StatStuff}) {
        // The file that the other page already uses. The case below names it with "/./" in the
        // path, so that comparing the two names as plain text would not find them equal.
        const std::string other = slot == &form->AnimStuff ? "stat.bmp" : "anim.bmp";
        const Case cases[] = {
            {std::nullopt, "", "", ""},
            {rig.dir.path() + "/./" + other, "",
             "You cannot use the same file for the animation bitmap and the static bitmap", ""},
            {deepPath, "", deepPath + " is a 16777216-color bitmap. Only 256-color bitmaps can be used." + importHint,
             ""},
            {textPath, "", "Extension must be .BMP", ""},
            {shortPath, "", "", "Could not read short.bmp: Read beyond end of file"},
        };
        for (const Case& c : cases) {
            // Each case expects exactly its own messages, so those of the case before are dropped.
            rig.messages.errorBoxes.clear();
            rig.messages.reports.clear();
            // Both pages are recorded before the attempt: a refused file must leave the other page
            // untouched as well.
            const PageState before = StateOf(*form, *slot);
            const PageState otherBefore = StateOf(*form, slot == &form->AnimStuff ? form->StatStuff : form->AnimStuff);
            rig.choose(*form, *slot, c.typed);
            const std::string what = c.typed.value_or("Cancel");
            // The two lists are checked apart: a file refused by a rule gives an error box, while
            // one that fails during reading gives a report. Each case thus also shows that the
            // other way stayed silent.
            EXPECT_EQ(rig.messages.errorBoxes,
                      c.box.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.box})
                << what;
            EXPECT_EQ(rig.messages.reports,
                      c.report.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.report})
                << what;
            EXPECT_TRUE(StateOf(*form, *slot) == before) << what;
            EXPECT_TRUE(StateOf(*form, slot == &form->AnimStuff ? form->StatStuff : form->AnimStuff) == otherBefore)
                << what;
        }
    }
    // Equal states before and after could both be empty; these lines show that the bitmaps chosen
    // at the start are still there.
    EXPECT_FALSE(Find<QLabel>(*form, "imgAnim")->pixmap().isNull());
    EXPECT_EQ(Find<QLabel>(*form, "lblAnimName")->text(), "anim.bmp");
    EXPECT_EQ(Find<QLabel>(*form, "lblStatName")->text(), "stat.bmp");
}

TEST(ChooseBitmap, TheStaticPageNeverOffersTheAnimationFile)
{
    FormRig rig;
    auto form = rig.makeForm();
    const std::string anim = rig.dir.file("anim.bmp");
    const std::string stat = rig.dir.file("stat.bmp");
    test::WriteBmp(anim, test::FullSizeWithColors(10));
    test::WriteBmp(stat, test::FullSizeWithColors(5));
    rig.choose(*form, form->AnimStuff, anim);
    // Cancel changes nothing, but the dialog is recorded all the same, so it can be seen what the
    // static page offers.
    rig.choose(*form, form->StatStuff, std::nullopt);
    ASSERT_EQ(rig.dialogs.shown.size(), 2u);
    // The animation's file would be refused on this page, so its name is left out and the folder
    // alone, with its closing slash, is offered.
    EXPECT_EQ(rig.dialogs.shown[1].FileName, rig.dir.path() + "/") << "its folder only";
    rig.choose(*form, form->StatStuff, stat);
    rig.choose(*form, form->StatStuff, std::nullopt);
    EXPECT_EQ(rig.dialogs.shown.back().FileName, stat) << "its own last choice stays";
    rig.choose(*form, form->AnimStuff, std::nullopt);
    // The latest choice was now stat.bmp, so the animation page in turn is offered just the
    // folder, although it chose anim.bmp earlier.
    EXPECT_EQ(rig.dialogs.shown.back().FileName, rig.dir.path() + "/");
}

TEST(ChooseBitmap, NameTypedWithoutExtensionGetsBmp)
{
    FormRig rig;
    auto form = rig.makeForm();
    // The file on disk ends in capitals. Where file names are case-sensitive, the typed name finds
    // it only if ".BMP" is what gets added.
    test::WriteBmp(rig.dir.file("picture.BMP"), test::FullSizeWithColors(3));
    rig.choose(*form, form->AnimStuff, rig.dir.file("picture"));
    EXPECT_TRUE(rig.messages.errorBoxes.empty());
    EXPECT_EQ(form->AnimStuff.FileName, rig.dir.file("picture.BMP"));
    EXPECT_EQ(Find<QLabel>(*form, "lblAnimName")->text(), "picture.BMP");
}

TEST(Foreground, BoxesAreAlwaysOpposite)
{
    FormRig rig;
    auto form = rig.makeForm();
    QCheckBox* anim = Find<QCheckBox>(*form, "cbAnimForeground");
    QCheckBox* stat = Find<QCheckBox>(*form, "cbStatForeground");
    struct Step {
        QCheckBox* box;
        // True for setChecked(), false for click(). setChecked() emits toggled but not clicked, so
        // this step shows that the pair also follows a change that no click caused.
        bool byCode;
        bool animAfter;
    };
    // The steps build on one another from the starting state, animation on and static off.
    // Clicking the static box twice turns the animation off and on again, clicking the animation
    // box twice does the same, and setting the static box in code turns the animation off.
    // Reordering the steps would change the expected values.
    const Step steps[] = {
        {stat, false, false}, {stat, false, true}, {anim, false, false},
        {anim, false, true},  {stat, true, false},  // set in code, as the generator does
    };
    for (const Step& s : steps) {
        if (s.byCode)
            s.box->setChecked(!s.box->isChecked());
        else
            s.box->click();
        EXPECT_EQ(anim->isChecked(), s.animAfter);
        // Checked after every step, so the boxes are at no point both on or both off.
        EXPECT_NE(anim->isChecked(), stat->isChecked());
    }
}

TEST(ErrorGuard, AnUnhandledErrorIsReportedAndTheWindowStaysOpen)
{
    FormRig rig;
    auto form = rig.makeForm();
    form->show();
    // The exception must end inside guarded(); if it came through, the test would fail here. The
    // report holds the message alone, without the path given beside it.
    form->guarded([] { throw IoError("Disk full", "/x"); });
    EXPECT_EQ(rig.messages.reports, std::vector<std::string>{"Disk full"});
    EXPECT_TRUE(form->isVisible());
    // A slot's handler keeps working after it.
    rig.choose(*form, form->AnimStuff, std::nullopt);
    EXPECT_EQ(rig.dialogs.shown.size(), 1u);
}

TEST(MainForm, EscapeDoesNotCloseTheWindow)
{
    FormRig rig;
    auto form = rig.makeForm();
    form->show();
    // Escape closes a QDialog by default, and this window must not behave like one. keyClick
    // delivers the key before it returns, so the state can be read at once.
    QTest::keyClick(form.get(), Qt::Key_Escape);
    EXPECT_TRUE(form->isVisible());
}

}  // namespace
}  // namespace glimmerly
