// SPDX-License-Identifier: GPL-3.0-or-later
// The main window: its pages as laid out, start-up and close with the
// settings file, choosing bitmaps, the Foreground pair and the error guard.
#include <gtest/gtest.h>

#include <unistd.h>

#include <map>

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
#include "platform/io_error.h"
#include "ui/UpDown.h"
#include "settings/ini_file.h"
#include "rules/page_decisions.h"

namespace glimmerly {
namespace {

using test::FormRig;

// Drives the main window through a FormRig, which answers its file dialogs and records dialogs,
// messages, help calls and display tests for the checks to read. A test sets the rig's settings
// path, stored values and display answer before makeForm, since the form takes them up as it
// opens; a second form on the same rig sees what the first one stored. Bitmaps reach a page
// through rig.choose, with nullopt standing for Cancel, and the resulting slot status decides
// which labels and buttons change. StateOf takes a snapshot of a page so that refused choices can
// be compared before and after.
TEST(MainForm, PagesAreLaidOutWithCaptionsStatesAndHelpContexts)
{
    FormRig rig;
    auto form = rig.makeForm();
    EXPECT_EQ(form->windowTitle(), "Glimmerly - Windows 95 Animated Logo Maker");
    EXPECT_EQ(form->size(), QSize(414, 180));
    // Equal minimum and maximum sizes are what make the window fixed.
    EXPECT_EQ(form->minimumSize(), form->maximumSize());
    EXPECT_TRUE(form->windowFlags() & Qt::WindowContextHelpButtonHint);
    // A main window: it minimises, but its fixed size offers no maximising.
    EXPECT_TRUE(form->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(form->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(form->font().family(), "Arial");
    EXPECT_EQ(form->font().pixelSize(), 12);
    EXPECT_EQ(HelpContextOf(form.get()), 33u);

    ASSERT_EQ(form->PageControl1->count(), 4);
    const char* tabs[] = {"Animation bitmap", "Static bitmap", "Logo bitmap", "Help"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(form->PageControl1->tabText(i), tabs[i]);
        // The pages count up from the form's own context: 33 for the first tab, which shares it,
        // to 36 for Help.
        EXPECT_EQ(HelpContextOf(form->PageControl1->widget(i)), 33u + static_cast<std::uint32_t>(i));
    }
    EXPECT_EQ(form->PageControl1->currentWidget(), form->tsAnimation);

    // Geometry is relative to the control's parent, so controls on different pages may share a
    // rectangle. A null caption leaves the text unchecked.
    struct Control {
        QWidget* widget;
        const char* caption;
        QRect geometry;
        bool enabled;
        std::uint32_t help;
    };
    // This is the state before any bitmap is chosen: buttons that work on a slot's bitmap start
    // disabled, while Choose, Generate and Load are ready. cbFullScreen is enabled only because
    // the rig's display test succeeds unless told otherwise.
    const Control controls[] = {
        {form->btnAnimChoose, "&Choose...", {4, 4, 97, 23}, true, 1},
        {form->btnAnimDetails, "&Details...", {4, 28, 97, 23}, false, 2},
        {form->btnAnimResize, "&Tile/Chop...", {4, 52, 97, 23}, false, 3},
        {form->btnAnimCenter, "Ce&nter...", {4, 76, 97, 23}, false, 47},
        {form->btnPalette, "&Palette...", {4, 100, 97, 23}, false, 4},
        {form->btnGenerate, "&Generate....", {108, 100, 97, 23}, true, 48},
        {form->cbAnimForeground, "F&oreground", {4, 128, 97, 17}, true, 5},
        {form->Panel1, nullptr, {240, 4, 162, 102}, true, 6},
        {form->btnStatChoose, "&Choose...", {4, 4, 97, 23}, true, 7},
        {form->btnStatDetails, "&Details...", {4, 28, 97, 23}, false, 8},
        {form->btnStatResize, "&Tile/Chop...", {4, 52, 97, 23}, false, 9},
        {form->btnStatCenter, "Ce&nter...", {4, 76, 97, 23}, false, 47},
        {form->btnFewerColors, "&Fewer Colors...", {4, 100, 97, 23}, false, 10},
        {form->edColors, nullptr, {108, 100, 41, 23}, false, 12},
        {form->udColors, nullptr, {149, 100, 12, 23}, false, 13},
        {form->cbStatForeground, "F&oreground", {4, 128, 97, 17}, true, 11},
        {form->pnlStat, nullptr, {240, 4, 162, 102}, true, 14},
        {form->btnCreate, "&Create...", {4, 4, 97, 23}, false, 15},
        {form->btnLogoDetails, "&Details...", {4, 28, 97, 23}, false, 50},
        {form->btnLoad, "&Load...", {4, 52, 97, 23}, true, 16},
        {form->btnPreview, "&Preview", {4, 76, 97, 23}, false, 17},
        {form->cbFullScreen, "Preview at 640x400", {4, 128, 133, 17}, true, 18},
        {form->pnlLogo, nullptr, {240, 4, 162, 102}, true, 19},
        {form->btnHelp, "&Help", {4, 124, 68, 23}, true, 20},
        {form->imgAbout, nullptr, {6, 10, 64, 64}, true, 0},
        {form->bvlAbout, nullptr, {4, 8, 68, 68}, true, 0},
    };
    for (const Control& c : controls) {
        const std::string name = c.widget->objectName().toStdString();
        EXPECT_EQ(c.widget->geometry(), c.geometry) << name;
        EXPECT_EQ(c.widget->isEnabled(), c.enabled) << name;
        EXPECT_EQ(HelpContextOf(c.widget), c.help) << name;
        // The cast gives null for panels, edits and images, so only real buttons have their
        // caption compared.
        if (auto* b = qobject_cast<QAbstractButton*>(c.widget); b && c.caption) {
            EXPECT_EQ(b->text().toStdString(), c.caption) << name;
        }
    }
    // Each page's default button is the default while its page is in front.
    const std::pair<QWidget*, QPushButton*> defaults[] = {
        {form->tsStatic, form->btnStatChoose}, {form->tsLogo, form->btnCreate}, {form->tsAnimation, form->btnAnimChoose}};
    // The animation page is in front at the start, so it comes last: by then the default has moved
    // away twice and has to come back on a page change.
    for (const auto& [page, button] : defaults) {
        form->PageControl1->setCurrentWidget(page);
        EXPECT_TRUE(button->isDefault()) << button->objectName().toStdString();
    }

    EXPECT_TRUE(form->cbAnimForeground->isChecked());
    EXPECT_FALSE(form->cbStatForeground->isChecked());
    EXPECT_FALSE(form->cbFullScreen->isChecked());
    EXPECT_EQ(form->edColors->text(), "2");
    EXPECT_EQ(form->udColors->min(), 2);
    // Position, lower limit and the text in edColors agree at 2 while the controls are still
    // disabled.
    EXPECT_EQ(form->udColors->position(), 2);
    struct Text {
        QLabel* label;
        const char* text;
        QPoint at;
    };
    const Text labels[] = {
        {form->lblAnimName, "(none)", {108, 8}},   {form->lblAnimColors, "", {108, 32}},
        {form->lblAnimSize, "", {108, 56}},        {form->lblStatName, "(none)", {108, 8}},
        {form->lblStatColors, "", {108, 32}},      {form->lblStatSize, "", {108, 56}},
        {form->lblLogoName, "(none)", {108, 8}},   {form->lblLogoColors, "", {108, 32}},
        {form->lblVersion, "Glimmerly, version 1.0", {88, 16}},
    };
    for (const Text& t : labels) {
        EXPECT_EQ(t.label->text().toStdString(), t.text) << t.label->objectName().toStdString();
        EXPECT_EQ(t.label->pos(), t.at) << t.label->objectName().toStdString();
    }
    // An image of 160x100 at (1, 1) leaves one pixel on each side of the 162x102 panel for its
    // frame.
    EXPECT_EQ(form->imgAnim->geometry(), QRect(1, 1, 160, 100));
    EXPECT_FALSE(form->imgAbout->pixmap().isNull());
    EXPECT_EQ(form->imgAbout->pixmap().size(), QSize(64, 64));
}

// A thumbnail's frame is drawn on all four edges, against the page.
TEST(MainForm, ThumbnailFramesAreClosed)
{
    FormRig rig;
    auto form = rig.makeForm();
    form->show();
    for (QFrame* panel : {form->Panel1, form->pnlStat, form->pnlLogo}) {
        // The grab also draws the panel's children, so a thumbnail label covering the frame would
        // show up here.
        const QImage frame = panel->grab().toImage();
        // The comparison color is the parent's window background, which is what surrounds the
        // panel on the page.
        const QColor page = panel->parentWidget()->palette().color(QPalette::Window);
        const int w = frame.width(), h = frame.height();
        SCOPED_TRACE(panel->objectName().toStdString());
        // Seen, not just different: white on a light grey page is not.
        const auto seen = [&](int x, int y) { return std::abs(frame.pixelColor(x, y).lightness() - page.lightness()) >= 32; };
        // One point in the middle of each edge is sampled. For a grab of 162x102 these are (81,
        // 0), (0, 51), (81, 101) and (161, 51), the last row and column being one less than the
        // size.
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
    for (QWidget* page : {form->tsAnimation, form->tsStatic, form->tsLogo, form->tsAbout}) {
        // A new map for each page: the same letter may return on another page, as C for Choose
        // does on both bitmap pages.
        std::map<QChar, QString> letters;
        for (QAbstractButton* b : page->findChildren<QAbstractButton*>()) {
            const QString text = b->text();
            const qsizetype amp = text.indexOf(QLatin1Char('&'));
            if (b->objectName().isEmpty() || b->objectName() == QStringLiteral("cbFullScreen"))
                continue;  // parts of other controls, and the one box without a letter
            // indexOf gives -1 when there is no ampersand. The test has to stop there, because the
            // next line reads the character after it.
            ASSERT_GE(amp, 0) << b->objectName().toStdString() << " has no letter";
            // In "Ce&nter..." the ampersand is at 2 and the letter at 3, n. Lower case makes N and
            // n count as the same key.
            const QChar letter = text.at(amp + 1).toLower();
            EXPECT_FALSE(letters.count(letter)) << page->objectName().toStdString() << ": "
                                                << b->objectName().toStdString() << " and "
                                                << letters[letter].toStdString() << " share " << letter.toLatin1();
            // Stored after the check, so a failure names the button that already held the letter.
            letters[letter] = b->objectName();
        }
    }
}

// Tab walks each page's controls in the order they stand, top to bottom.
TEST(MainForm, TabOrderOfEachPage)
{
    FormRig rig;
    auto form = rig.makeForm();
    const std::pair<QWidget*, std::vector<std::string>> pages[] = {
        {form->tsAnimation,
         {"btnAnimChoose", "btnAnimDetails", "btnAnimResize", "btnAnimCenter", "btnPalette", "btnGenerate",
          "cbAnimForeground"}},
        {form->tsStatic,
         {"btnStatChoose", "btnStatDetails", "btnStatResize", "btnStatCenter", "btnFewerColors", "edColors",
          "cbStatForeground"}},
        {form->tsLogo,
         {"btnCreate", "btnLogoDetails", "btnLoad", "btnPreview", "btnExport", "btnInstall", "cbFullScreen",
          "cbFourByThree"}},
        {form->tsAbout, {"btnHelp"}},
    };
    for (const auto& [page, expected] : pages) {
        std::vector<std::string> order;
        // The focus chain is a ring through the whole window, so the walk ends on returning to the
        // form. Filtering by ancestor rather than visibility lets the three pages behind be
        // checked without bringing them forward. The spinner udColors is absent from the expected
        // list, so it must not be a Tab stop.
        for (QWidget* w = form->nextInFocusChain(); w != form.get(); w = w->nextInFocusChain())
            if (page->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus))
                order.push_back(w->objectName().toStdString());
        EXPECT_EQ(order, expected) << page->objectName().toStdString();
    }
}

TEST(MainForm, FirstStartTestsTheDisplayOnceAndStoresIt)
{
    FormRig rig;
    // The test means nothing if a settings file already exists, so it stops here in that case.
    ASSERT_NE(access(rig.iniFileName.c_str(), F_OK), 0);
    {
        auto form = rig.makeForm();
        EXPECT_EQ(rig.displayTests, 1);
        EXPECT_TRUE(form->CanDo640x400);
    }
    // The fallback is 0, so this proves that the key was written, with 2 for a display that can
    // switch.
    EXPECT_EQ(IniFile(rig.iniFileName).readInteger("Settings", "CanDo640x400", 0), 2);
    // The display now answers differently, which would show in the second form if it tested again
    // instead of using the stored value.
    rig.canSwitch = false;
    auto again = rig.makeForm();
    EXPECT_EQ(rig.displayTests, 1);  // the stored answer holds
    EXPECT_TRUE(again->cbFullScreen->isEnabled());
    EXPECT_TRUE(rig.messages.reports.empty());
}

TEST(MainForm, PreviewAt640x400DependsOnlyOnThe640x400Test)
{
    struct Case {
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
        // Each case has its own rig, so neither a stored answer nor the test count carries over
        // from the one before.
        FormRig rig;
        // A stored value of 0 means the key is left out altogether, as on a first start, and that
        // is when one display test is expected.
        if (c.stored)
            IniFile(rig.iniFileName).writeInteger("Settings", "CanDo640x400", c.stored);
        rig.canSwitch = c.canSwitch;
        auto form = rig.makeForm();
        EXPECT_EQ(form->cbFullScreen->isEnabled(), c.enabled) << c.stored << c.canSwitch;
        EXPECT_EQ(rig.displayTests, c.stored ? 0 : 1);
    }
}

TEST(MainForm, UnwritableSettingsFileNeitherStopsOpeningNorClosingAndIsReportedOnce)
{
    FormRig rig;
    // A plain file where the settings folder should be: no folder can be made there.
    test::WriteBytes(rig.dir.file("not a folder"), {1});
    // Must be changed before makeForm, since the form opens its settings from this path.
    rig.iniFileName = rig.dir.file("not a folder/glimmerly.INI");
    auto form = rig.makeForm();
    form->show();
    // The report need not be there when show() returns. The wait runs the event loop until it
    // arrives, for at most five seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return rig.messages.reports.size() == 1u; }, 5000));
    EXPECT_EQ(rig.messages.reports[0], "Unable to write to " + rig.iniFileName);
    // Fully set up all the same: slots wired, help installed.
    rig.choose(*form, form->AnimStuff, std::nullopt);
    EXPECT_EQ(rig.dialogs.shown.size(), 1u);
    // Closing saves the placement, which cannot work here either; the close must still be
    // accepted, and the count below must stay at one.
    EXPECT_TRUE(form->close());
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(rig.messages.reports.size(), 1u);
    // The last call to the help viewer is the one that ends it, so closing went through to its
    // final step despite the settings.
    EXPECT_EQ(rig.viewer.calls.back().what, "quit");
}

TEST(MainForm, PlacementIsRestoredInsideTheScreenAndSavedOnClose)
{
    FormRig rig;
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    {
        // The block ends this writer before the form opens the same file.
        IniFile ini(rig.iniFileName);
        ini.writeInteger("MainForm", "Left", screen.width() + 500);
        ini.writeInteger("MainForm", "Top", screen.height() + 500);
    }
    auto form = rig.makeForm();
    const QSize outer = form->frameGeometry().size();
    // A position beyond the screen is pulled back until the outer frame fits. On an 800x600 screen
    // with a 414x180 frame the left edge is 800 - 414 - 1 = 385 and the top 600 - 180 - 1 = 419,
    // which leaves one pixel free at the right and bottom.
    EXPECT_EQ(form->frameGeometry().topLeft(),
              QPoint(screen.width() - outer.width() - 1, screen.height() - outer.height() - 1));

    form->show();
    form->move(37, 41);
    // The move alone is not what is checked: the file is read after close(), the point by which
    // the position must be saved.
    EXPECT_TRUE(form->close());
    const IniFile ini(rig.iniFileName);
    EXPECT_EQ(ini.readInteger("MainForm", "Left", 0), 37);
    EXPECT_EQ(ini.readInteger("MainForm", "Top", 0), 41);
    auto again = rig.makeForm();
    EXPECT_EQ(again->frameGeometry().topLeft(), QPoint(37, 41));
}

TEST(MainForm, NeverPlacedOpensCentred)
{
    FormRig rig;
    auto form = rig.makeForm();
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const QSize outer = form->frameGeometry().size();
    // No position is stored, so the form is centred by its outer size. An 800x600 screen and a
    // 414x180 frame would give (193, 210).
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
        bool center;
        const char* file;
    };
    // The second case is one pixel short of 640x400 both ways and must offer centring; 640x480
    // must not. Between them both pages are covered.
    const Page pages[] = {
        {true, 640, 480, false, "big.bmp"},
        {false, 639, 399, true, "small.bmp"},
    };
    for (const Page& c : pages) {
        SCOPED_TRACE(c.file);
        FormRig rig;
        auto form = rig.makeForm();
        test::BmpSpec spec;
        spec.width = c.width;
        spec.height = c.height;
        const std::string path = rig.dir.file(c.file);
        test::WriteBmp(path, spec);
        // A reference to the form's own slot, so the status read further down is the one the
        // choice has set.
        TBitmapStuff& slot = c.animation ? form->AnimStuff : form->StatStuff;
        rig.choose(*form, slot, path);

        QLabel* name = c.animation ? form->lblAnimName : form->lblStatName;
        QLabel* size = c.animation ? form->lblAnimSize : form->lblStatSize;
        QLabel* colors = c.animation ? form->lblAnimColors : form->lblStatColors;
        QLabel* thumbnail = c.animation ? form->imgAnim : form->imgStat;
        EXPECT_TRUE(rig.messages.errorBoxes.empty());
        EXPECT_EQ(slot.Status, stMustResize);
        EXPECT_EQ(name->text().toStdString(), c.file);
        EXPECT_EQ(size->text().toStdString(),
                  std::to_string(c.width) + "x" + std::to_string(c.height) + " (must resize)");
        // Colors are not reported for a bitmap of the wrong size, so the label stays empty and no
        // palette is offered.
        EXPECT_EQ(colors->text(), "");
        EXPECT_TRUE((c.animation ? form->btnAnimDetails : form->btnStatDetails)->isEnabled());
        EXPECT_TRUE((c.animation ? form->btnAnimResize : form->btnStatResize)->isEnabled());
        EXPECT_EQ((c.animation ? form->btnAnimCenter : form->btnStatCenter)->isEnabled(), c.center);
        EXPECT_FALSE(form->btnPalette->isEnabled());
        EXPECT_FALSE(form->btnCreate->isEnabled());
        // Stretched into the frame, top-left kept: 640x480 shows at 133x100.
        const ThumbnailSize shown = ThumbnailSizeFor(c.width, c.height);
        EXPECT_EQ(thumbnail->geometry(), QRect(1, 1, shown.width, shown.height));
        // The check above takes its size from ThumbnailSizeFor, so this one fixes the numbers by
        // hand. Height is the tighter limit: 480 lines become 100, and 640 * 100 / 480 = 133.3 is
        // cut to 133.
        if (c.animation) {
            EXPECT_EQ(thumbnail->geometry(), QRect(1, 1, 133, 100));
        }
        EXPECT_FALSE(thumbnail->pixmap().isNull());

        // The dialog shown was the choose dialog, and it keeps the last name.
        ASSERT_EQ(rig.dialogs.shown.size(), 1u);
        EXPECT_EQ(rig.dialogs.shown[0].Title, "Open Bitmap File");
        // Cancelled on purpose: the only interest is the name the dialog opens with the second
        // time.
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
    test::WriteBmp(anim, test::FullSizeWithColors(200));
    // Both bitmaps must share 256 colors. With 200 taken by the animation 56 are left, so 57 is
    // one too many and 56 just fits.
    test::WriteBmp(stat57, test::FullSizeWithColors(57));
    test::WriteBmp(stat56, test::FullSizeWithColors(56));

    rig.choose(*form, form->AnimStuff, anim);
    EXPECT_EQ(form->lblAnimSize->text(), "320x400 (200 colors)");
    EXPECT_EQ(form->lblAnimColors->text(), "Uses 200 colors");
    EXPECT_TRUE(form->btnPalette->isEnabled());
    EXPECT_TRUE(form->btnCreate->isEnabled());  // the animation alone makes a logo
    EXPECT_EQ(form->imgAnim->geometry(), QRect(1, 1, 160, 100));

    rig.choose(*form, form->StatStuff, stat57);
    EXPECT_EQ(form->lblStatColors->text(), "Must reduce colors");
    EXPECT_EQ(form->edColors->text(), "56");
    // The limit is 256 - 200 = 56, and the spinner starts at it, keeping as many colors as can be
    // kept.
    EXPECT_EQ(form->udColors->max(), 56);
    EXPECT_EQ(form->udColors->position(), 56);
    EXPECT_TRUE(form->btnFewerColors->isEnabled());
    EXPECT_TRUE(form->edColors->isEnabled());
    EXPECT_TRUE(form->udColors->isEnabled());
    // The animation alone was enough a moment ago, but a static bitmap that does not fit blocks
    // Create while it is chosen.
    EXPECT_FALSE(form->btnCreate->isEnabled());

    rig.choose(*form, form->StatStuff, stat56);
    EXPECT_EQ(form->lblStatColors->text(), "Uses 56 colors");
    EXPECT_TRUE(form->btnCreate->isEnabled());
    // With 200 + 56 = 256 nothing has to be reduced, so the reducing controls are disabled and the
    // number is cleared.
    EXPECT_FALSE(form->btnFewerColors->isEnabled());
    EXPECT_FALSE(form->edColors->isEnabled());
    EXPECT_EQ(form->edColors->text(), "");

    // A wrong-size animation bitmap takes Create away again.
    test::BmpSpec wide;
    wide.width = 640;
    wide.height = 480;
    test::WriteBmp(rig.dir.file("wide.bmp"), wide);
    // The static bitmap still fits here; the animation's size alone has to disable both Create and
    // Palette.
    rig.choose(*form, form->AnimStuff, rig.dir.file("wide.bmp"));
    EXPECT_FALSE(form->btnCreate->isEnabled());
    EXPECT_FALSE(form->btnPalette->isEnabled());
    EXPECT_TRUE(rig.messages.errorBoxes.empty());
}

// Everything a bitmap page shows of its slot, and the buttons that follow it.
struct PageState {
    std::string fileName;
    TBitmapStatus status;
    ColorTable palette;
    QString name, size, colors;
    // The first three belong to the page of the slot. The last three are single buttons of the
    // form, so snapshots of both pages hold the same values for them.
    bool details, resize, center, palette_, create, fewer;
    QImage thumbnail;
    // The defaulted operator compares each member, the thumbnail by its pixels. A new member takes
    // part at once, but StateOf has to fill it.
    bool operator==(const PageState&) const = default;
};

PageState StateOf(TMainForm& form, TBitmapStuff& slot)
{
    // The page is told by the slot's address, so pass the form's own slot; a copy of AnimStuff
    // would be read as the static page.
    const bool anim = &slot == &form.AnimStuff;
    // Values are matched to members by position. Two of the bools in the wrong order would still
    // compile, so keep this list in the order of the struct.
    return {slot.FileName,
            slot.Status,
            slot.Palette,
            (anim ? form.lblAnimName : form.lblStatName)->text(),
            (anim ? form.lblAnimSize : form.lblStatSize)->text(),
            (anim ? form.lblAnimColors : form.lblStatColors)->text(),
            (anim ? form.btnAnimDetails : form.btnStatDetails)->isEnabled(),
            (anim ? form.btnAnimResize : form.btnStatResize)->isEnabled(),
            (anim ? form.btnAnimCenter : form.btnStatCenter)->isEnabled(),
            form.btnPalette->isEnabled(),
            form.btnCreate->isEnabled(),
            form.btnFewerColors->isEnabled(),
            (anim ? form.imgAnim : form.imgStat)->pixmap().toImage()};
}

TEST(ChooseBitmap, CancelAndEveryRefusalKeepThePageAsItWas)
{
    FormRig rig;
    auto form = rig.makeForm();
    const std::string anim = rig.dir.file("anim.bmp");
    const std::string stat = rig.dir.file("stat.bmp");
    test::WriteBmp(anim, test::FullSizeWithColors(10));
    test::WriteBmp(stat, test::FullSizeWithColors(5));
    test::BmpSpec deep;
    // The message gives the color count of this depth, 2^24 = 16777216.
    deep.bitCount = 24;
    const std::string deepPath = rig.dir.file("deep.bmp");
    test::WriteBmp(deepPath, deep);
    const std::string textPath = rig.dir.file("notes.txt");
    // The content is a good bitmap, so the extension is the only ground for refusing it.
    test::WriteBmp(textPath, test::FullSizeWithColors(5));
    test::BmpSpec shortSpec = test::FullSizeWithColors(20);
    // Cut after the headers and 100 of 400 lines: 1078 + 32000 = 33078 bytes, where the headers
    // promise 129078.
    shortSpec.truncateTo = 1078 + 320 * 100;
    const std::string shortPath = rig.dir.file("short.bmp");
    test::WriteBmp(shortPath, shortSpec);
    rig.choose(*form, form->AnimStuff, anim);
    rig.choose(*form, form->StatStuff, stat);
    // Both slots have to hold a finished bitmap first; unchanged empty pages would prove little.
    ASSERT_EQ(form->AnimStuff.Status, stFullSize);
    ASSERT_EQ(form->StatStuff.Status, stFullSize);
    ASSERT_TRUE(form->btnCreate->isEnabled());
    ASSERT_TRUE(rig.messages.errorBoxes.empty());

    const std::string importHint = "\n\nChoose it under \"Other pictures\" to import it as a 256-color bitmap.";
    struct Case {
        std::optional<std::string> typed;  // nullopt: Cancel
        std::string otherFile;             // the other page's file, under another form of its path
        std::string box;                   // "" when no box
        std::string report;
    };
    for (TBitmapStuff* slot : {&form->AnimStuff, &form->StatStuff}) {
        const std::string other = slot == &form->AnimStuff ? "stat.bmp" : "anim.bmp";
        // The second case writes the other page's path with "/./" in it, so comparing the two
        // strings would not find the same file. The unreadable file is expected as a report and
        // the other refusals as an error box.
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
            // Emptied for each case, so the exact comparisons below also catch a message too many.
            rig.messages.errorBoxes.clear();
            rig.messages.reports.clear();
            const PageState before = StateOf(*form, *slot);
            // The other page is watched as well, since a refused choice must not disturb it
            // either.
            const PageState otherBefore =
                StateOf(*form, slot == &form->AnimStuff ? form->StatStuff : form->AnimStuff);
            rig.choose(*form, *slot, c.typed);
            const std::string what = c.typed.value_or("Cancel");
            EXPECT_EQ(rig.messages.errorBoxes,
                      c.box.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.box})
                << what;
            EXPECT_EQ(rig.messages.reports,
                      c.report.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.report})
                << what;
            EXPECT_TRUE(StateOf(*form, *slot) == before) << what;
            EXPECT_TRUE(StateOf(*form, slot == &form->AnimStuff ? form->StatStuff : form->AnimStuff) ==
                        otherBefore)
                << what;
        }
    }
    // Compares with fixed values at the end, after ten choices, rather than with a snapshot taken
    // on the way.
    EXPECT_FALSE(form->imgAnim->pixmap().isNull());
    EXPECT_EQ(form->lblAnimName->text(), "anim.bmp");
    EXPECT_EQ(form->lblStatName->text(), "stat.bmp");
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
    // Cancelling changes nothing but records the name the dialog was opened with, which is what
    // this test reads.
    rig.choose(*form, form->StatStuff, std::nullopt);
    ASSERT_EQ(rig.dialogs.shown.size(), 2u);
    // Offering anim.bmp here would lead straight to the refusal of one file for both pages. The
    // trailing slash marks a folder without a file name.
    EXPECT_EQ(rig.dialogs.shown[1].FileName, rig.dir.path() + "/") << "its folder only";
    rig.choose(*form, form->StatStuff, stat);
    rig.choose(*form, form->StatStuff, std::nullopt);
    EXPECT_EQ(rig.dialogs.shown.back().FileName, stat) << "its own last choice stays";
    rig.choose(*form, form->AnimStuff, std::nullopt);
    // The rule holds the other way round too: the latest choice is the static page's, so the
    // animation page gets the folder and not stat.bmp.
    EXPECT_EQ(rig.dialogs.shown.back().FileName, rig.dir.path() + "/");
}

TEST(ChooseBitmap, NameTypedWithoutExtensionGetsBmp)
{
    FormRig rig;
    auto form = rig.makeForm();
    test::WriteBmp(rig.dir.file("picture.BMP"), test::FullSizeWithColors(3));
    rig.choose(*form, form->AnimStuff, rig.dir.file("picture"));
    EXPECT_TRUE(rig.messages.errorBoxes.empty());
    // The slot must take the name as it is on disk, with .BMP in capitals; on a case-sensitive
    // file system picture.bmp would be another file.
    EXPECT_EQ(form->AnimStuff.FileName, rig.dir.file("picture.BMP"));
    EXPECT_EQ(form->lblAnimName->text(), "picture.BMP");
}

TEST(Foreground, BoxesAreAlwaysOpposite)
{
    FormRig rig;
    auto form = rig.makeForm();
    QCheckBox* anim = form->cbAnimForeground;
    QCheckBox* stat = form->cbStatForeground;
    struct Step {
        QCheckBox* box;
        // setChecked emits toggled but not clicked, so this step fails if the pair is linked
        // through clicks alone.
        bool byCode;
        bool animAfter;
    };
    // The steps build on each other, starting with the animation's box checked: every click or
    // change in code flips both boxes, whichever of the two it is made on.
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
        // Checked after each step, so both on and both off are ruled out along the whole sequence.
        EXPECT_NE(anim->isChecked(), stat->isChecked());
    }
}

TEST(ErrorGuard, AnUnhandledErrorIsReportedAndTheWindowStaysOpen)
{
    FormRig rig;
    auto form = rig.makeForm();
    form->show();
    // The exception must not leave guarded(). The report carries the message alone, without the
    // path given to the error.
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
    // Escape rejects a QDialog by default; the main window has to ignore it and stay visible.
    QTest::keyClick(form.get(), Qt::Key_Escape);
    EXPECT_TRUE(form->isVisible());
}

}  // namespace
}  // namespace glimmerly
