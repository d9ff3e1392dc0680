// SPDX-License-Identifier: GPL-3.0-or-later
// The keyboard reaches everything: each button and each labelled field of
// every window and dialog has an Alt letter of its own within its page or
// dialog; the help topic closes with Escape or Ctrl+W, the window with Ctrl+Q.
#include <gtest/gtest.h>

#include <map>
#include <optional>

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QMessageBox>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include "gui_fixture.h"
#include "ui/BitmapInfoForm.h"
#include "ui/ClassicForm.h"
#include "ui/ErrorBox.h"
#include "ui/GenForm.h"
#include "ui/HelpViewer.h"
#include "rules/install_choice.h"
#include "ui/ImportForm.h"
#include "ui/PalForm.h"

namespace glimmerly {
namespace {

using test::FormRig;

// The letter after a single "&", in lower case; "&&" is an ampersand.
std::optional<QChar> AltLetter(const QString& text)
{
    // The bound keeps text[i + 1] in range, so a lone "&" at the very end gives no letter. In
    // "Save && &Quit" the pair at 5 and 6 is stepped over and the "&" at 8 gives 'q'.
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != QLatin1Char('&'))
            continue;
        if (text[i + 1] == QLatin1Char('&')) {
            // Steps past the second half of the pair; otherwise "&&x" would be read from its
            // second "&" and give 'x'.
            ++i;
            continue;
        }
        return text[i + 1].toLower();
    }
    return std::nullopt;
}

// One thing that needs a letter: a name to print when the check fails, and the raw text,
// ampersands included, that AltLetter reads.
struct Keyed {
    std::string control;
    QString text;
};

// Tells a group that holds input from one that is only a frame. findChildren descends through all
// levels, so a control nested deeper in the group counts too.
bool HasFocusableChild(const QWidget& w)
{
    for (const QWidget* c : w.findChildren<QWidget*>())
        if (c->focusPolicy() != Qt::NoFocus)
            return true;
    return false;
}

// The controls under `root` that the keyboard reaches by a letter: buttons
// (a radio button is reached through its group's letter, an arrow button
// through its edit), labels of a field, groups of fields, and tabs.
std::vector<Keyed> KeyedControls(const QWidget& root)
{
    std::vector<Keyed> keyed;
    for (const QWidget* w : root.findChildren<QWidget*>()) {
        // Unnamed widgets, such as the buttons of a message box may be, are reported by class
        // name, so a failure still says what to look for.
        const std::string name = w->objectName().isEmpty() ? w->metaObject()->className()
                                                           : w->objectName().toStdString();
        // This has to come before the button branch: both classes derive from QAbstractButton and
        // would otherwise be required to carry a letter.
        if (qobject_cast<const QRadioButton*>(w) || qobject_cast<const QToolButton*>(w))
            continue;
        if (const auto* b = qobject_cast<const QAbstractButton*>(w)) {
            // Buttons are taken without a test of their text, so one with an empty caption fails
            // later for want of a letter.
            keyed.push_back({name, b->text()});
        } else if (const auto* l = qobject_cast<const QLabel*>(w); l && l->buddy()) {
            // Qt turns a label's "&" into a shortcut for its buddy, so a label without one has no
            // letter to check.
            keyed.push_back({name, l->text()});
        } else if (const auto* g = qobject_cast<const QGroupBox*>(w); g && HasFocusableChild(*g)) {
            keyed.push_back({name, g->title()});
        } else if (const auto* t = qobject_cast<const QTabWidget*>(w)) {
            // One entry per tab, told apart by index. The controls inside the pages are found by
            // the outer loop itself.
            for (int i = 0; i < t->count(); ++i)
                keyed.push_back({name + " tab " + std::to_string(i), t->tabText(i)});
        }
    }
    return keyed;
}

void ExpectOwnLetters(const std::string& where, const std::vector<Keyed>& controls)
{
    // An empty list would pass the loop below unnoticed. The ASSERT returns from this helper
    // alone; the calling test goes on to its next window.
    ASSERT_FALSE(controls.empty()) << where;
    std::map<QChar, std::string> taken;
    for (const Keyed& k : controls) {
        const std::optional<QChar> letter = AltLetter(k.text);
        if (!letter) {
            // Not fatal, so one run lists each control that lacks a letter.
            ADD_FAILURE() << where << ": " << k.control << " \"" << k.text.toStdString() << "\" has no Alt letter";
            continue;
        }
        // emplace leaves an existing entry alone, so on a clash `at` still names the first holder
        // and the message can give both.
        const auto [at, fresh] = taken.emplace(*letter, k.control);
        EXPECT_TRUE(fresh) << where << ": Alt+" << QString(*letter).toStdString() << " for both " << at->second
                           << " and " << k.control;
    }
}

TEST(Keys, EveryButtonAndLabelledFieldHasItsOwnAltLetter)
{
    FormRig rig;
    auto form = rig.makeForm();

    // The main window: each page with the tabs, which are there on every page.
    auto* tabs = Find<QTabWidget>(*form, "tabPages");
    // The tab bar lies outside the pages, so KeyedControls on a page does not find these; they are
    // gathered once and added to each page's list.
    std::vector<Keyed> tabLetters;
    for (int i = 0; i < tabs->count(); ++i)
        tabLetters.push_back({"tab " + tabs->widget(i)->objectName().toStdString(), tabs->tabText(i)});
    for (const char* page : {"tsAnimation", "tsStatic", "tsLogo", "tsAbout"}) {
        std::vector<Keyed> controls = KeyedControls(*Find<QWidget>(*form, page));
        controls.insert(controls.end(), tabLetters.begin(), tabLetters.end());
        ExpectOwnLetters(page, controls);
    }
    // The Parts' letters stay, and Foreground keeps Alt+O.
    EXPECT_EQ(Find<QAbstractButton>(*form, "btnAnimChoose")->text(), "&Choose...");
    EXPECT_EQ(Find<QAbstractButton>(*form, "cbStatForeground")->text(), "F&oreground");

    // The dialogs are built but not shown: their captions can be read as soon as they are
    // constructed.
    TPalForm palette(form.get(), form->services());
    ExpectOwnLetters("palette", KeyedControls(palette));
    TImportForm import(nullptr, form->services());
    ExpectOwnLetters("import", KeyedControls(import));
    TGenForm generator(form.get(), form->services());
    ExpectOwnLetters("generator", KeyedControls(generator));
    TClassicForm classic(form.get(), form->services());
    ExpectOwnLetters("classic", KeyedControls(classic));
    TBitmapInfoForm info(form.get(), form->services());
    ExpectOwnLetters("details", KeyedControls(info));
    const auto question = MakeConfirmBox(nullptr, "Write LOGO.SYS into the disk image?", "Install");
    ExpectOwnLetters("install question", KeyedControls(*question));
    TBitmapStuff logo, still;
    logo.FileName = "/d/logo.sys";
    still.FileName = "/d/still.bmp";
    still.Status = stFullSize;
    // The answers are taken from the rule that makes them, not written out here, so the letters
    // checked are those of the rule's own captions.
    const std::vector<InstallChoice> choices = InstallChoices(logo, still);
    std::vector<std::string> answers;
    for (const InstallChoice& c : choices)
        answers.push_back(c.button);
    const auto which = MakeChoiceBox(nullptr, InstallWhichQuestion(choices), answers);
    ExpectOwnLetters("install choice", KeyedControls(*which));

    test::RecordingMessages messages;
    TQtHelpViewer viewer(GLIMMERLY_HELP_SOURCE, messages);
    // Fatal, because the topic window is dereferenced next.
    ASSERT_TRUE(viewer.showTopic(THelpContext::StaticPage));
    ExpectOwnLetters("help topic", KeyedControls(*viewer.topicWindow()));
    ASSERT_TRUE(viewer.showFinder());
    ExpectOwnLetters("help topics", KeyedControls(*viewer.finderWindow()));
}

TEST(Keys, TheHelpTopicClosesWithEscapeAndCtrlW)
{
    // Each key gets a viewer of its own, since the first key already closes the topic.
    for (const QKeyCombination keys : {QKeyCombination(Qt::Key_Escape), QKeyCombination(Qt::CTRL, Qt::Key_W)}) {
        test::RecordingMessages messages;
        TQtHelpViewer viewer(GLIMMERLY_HELP_SOURCE, messages);
        ASSERT_TRUE(viewer.showTopic(THelpContext::StaticPage));
        QWidget* topic = viewer.topicWindow();
        topic->activateWindow();
        // Shortcuts go to the active window, so the key is held back until the window system has
        // activated this one.
        ASSERT_TRUE(QTest::qWaitForWindowActive(topic));
        QTest::keyClick(topic, keys.key(), keys.keyboardModifiers());
        // The window may be deleted or just hidden; both count as closed. It is asked for again
        // because `topic` could dangle by now, and the null test has to come first.
        EXPECT_TRUE(viewer.topicWindow() == nullptr || !viewer.topicWindow()->isVisible())
            << QKeySequence(keys).toString().toStdString();
    }
}

TEST(Keys, CtrlQEndsTheMainWindow)
{
    FormRig rig;
    auto form = rig.makeForm();
    form->show();
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    QTest::keyClick(form.get(), Qt::Key_Q, Qt::ControlModifier);
    EXPECT_FALSE(form->isVisible());
    // Hiding the window is not enough: the recording viewer must also have been told to quit, and
    // as its last call.
    EXPECT_EQ(rig.viewer.calls.back().what, "quit") << "as the close box does";
}

}  // namespace
}  // namespace glimmerly
