// SPDX-License-Identifier: GPL-3.0-or-later
// What the GUI tests put in place of the user: scripted file dialog
// answers, recorded message boxes, a recording help viewer, and a main
// window built on a settings file of the test's own.
#pragma once

#include <deque>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTabWidget>

#include "fixtures/bmp_builder.h"
#include "ui/DM1.h"
#include "ui/ErrorBox.h"
#include "ui/HelpHook.h"
#include "ui/HelpViewer.h"
#include "ui/help_context.h"
#include "ui/MainForm.h"

namespace glimmerly::test {

// The control named `name` under `root`, found as a user finds it: by what
// it is, not by where it sits. A control that is not there stops the test
// with its name.
template <class W>
W* Find(const QObject& root, const char* name)
{
    W* found = root.findChild<W*>(QString::fromLatin1(name));
    if (found == nullptr)
        throw std::logic_error(std::string("no ") + W::staticMetaObject.className() + " named " + name + " in " +
                               root.objectName().toStdString());
    return found;
}

// Brings the main window's page named `page` (tsAnimation, tsStatic,
// tsLogo, tsAbout) to the front, as clicking its tab does.
inline void ShowPage(const QWidget& form, const char* page)
{
    Find<QTabWidget>(form, "tabPages")->setCurrentWidget(Find<QWidget>(form, page));
}

// The name of the main window's page in front.
inline std::string PageInFront(const QWidget& form)
{
    return Find<QTabWidget>(form, "tabPages")->currentWidget()->objectName().toStdString();
}

struct RecordingMessages : TMessageSink {
    std::vector<std::string> errorBoxes;
    std::vector<std::string> reports;
    std::vector<std::string> notices;
    std::vector<std::string> questions;  // each confirmation asked
    std::vector<std::string> actions;    // the button that answers yes to each
    std::deque<bool> confirmAnswers;     // answered in turn; nothing left is Cancel
    // The messages shown while the busy cursor was on, as seen from inside the box.
    std::vector<std::string> shownBusy;
    void seen(const std::string& text)
    {
        if (QApplication::overrideCursor() != nullptr)
            shownBusy.push_back(text);
    }
    void errorBox(QWidget*, const std::string& text) override { seen(text), errorBoxes.push_back(text); }
    void errorReport(QWidget*, const std::string& text) override { seen(text), reports.push_back(text); }
    void information(QWidget*, const std::string& text) override { seen(text), notices.push_back(text); }
    bool confirm(QWidget*, const std::string& text, const std::string& action) override
    {
        seen(text);
        questions.push_back(text);
        actions.push_back(action);
        if (confirmAnswers.empty())
            return false;
        const bool ok = confirmAnswers.front();
        confirmAnswers.pop_front();
        return ok;
    }
    // Each choice asked, with its buttons; answered in turn, nothing left is Cancel.
    std::vector<std::string> choiceQuestions;
    std::vector<std::vector<std::string>> choiceButtons;
    std::deque<std::optional<std::size_t>> choiceAnswers;
    std::optional<std::size_t> choose(QWidget*, const std::string& text,
                                      const std::vector<std::string>& answers) override
    {
        seen(text);
        choiceQuestions.push_back(text);
        choiceButtons.push_back(answers);
        if (choiceAnswers.empty())
            return std::nullopt;
        const std::optional<std::size_t> answer = choiceAnswers.front();
        choiceAnswers.pop_front();
        return answer;
    }
};

// Answers the file dialogs in turn; nothing left, or nullopt, is Cancel.
struct ScriptedDialogs : TFileDialogRunner {
    std::deque<std::optional<std::string>> answers;
    std::vector<TFileDialog> shown;  // each dialog as it was when it opened
    std::optional<std::string> run(QWidget*, const TFileDialog& dialog) override
    {
        shown.push_back(dialog);
        if (answers.empty())
            return std::nullopt;
        auto answer = answers.front();
        answers.pop_front();
        return answer;
    }
};

struct RecordingHelpViewer : THelpViewer {
    struct Call {
        std::string what;  // "topic", "popup", "finder", "quit"
        THelpContext context = THelpContext::None;
        bool operator==(const Call&) const = default;
        friend void PrintTo(const Call& call, std::ostream* os)
        {
            *os << call.what << " " << ContextNumber(call.context);
        }
    };
    std::vector<Call> calls;
    bool showTopic(THelpContext c) override { return calls.push_back({"topic", c}), true; }
    bool showPopup(THelpContext c, QPoint, QWidget*) override { return calls.push_back({"popup", c}), true; }
    bool showFinder() override { return calls.push_back({"finder"}), true; }
    void quit() override { calls.push_back({"quit"}); }
};

// A main window with everything outside it replaced. Whatever a test does
// with it, no message may have been shown under the busy cursor.
struct FormRig {
    FormRig() = default;
    FormRig(const FormRig&) = delete;
    FormRig& operator=(const FormRig&) = delete;
    ~FormRig() { EXPECT_EQ(messages.shownBusy, std::vector<std::string>{}) << "shown under the busy cursor"; }

    TempDir dir;
    RecordingMessages messages;
    ScriptedDialogs dialogs;
    RecordingHelpViewer viewer;
    THelpHook hook{viewer};
    TDM1 dm{dialogs};
    int displayTests = 0;
    bool canSwitch = true;
    DisplayServerKind displayServer = DisplayServerKind::X11;
    std::vector<std::string> modalShown;  // object names of the dialogs shown modally
    std::function<void(QDialog&)> onModal;
    std::string iniFileName = dir.file("glimmerly.INI");

    std::unique_ptr<TMainForm> makeForm()
    {
        TMainFormDeps deps;
        deps.iniFileName = iniFileName;
        deps.displayServer = displayServer;
        deps.canSwitchTo640x400 = [this] {
            ++displayTests;
            return canSwitch;
        };
        deps.messages = &messages;
        deps.help = &hook;
        deps.showModal = [this](QDialog& d) {
            modalShown.push_back(d.objectName().toStdString());
            if (onModal)
                onModal(d);
            d.accept();
        };
        auto form = std::make_unique<TMainForm>(deps);
        form->setDialogs(&dm);
        return form;
    }

    // Chooses `path` (or cancels, with nullopt) on the slot's page.
    void choose(TMainForm& form, TBitmapStuff& slot, std::optional<std::string> path)
    {
        dialogs.answers.push_back(std::move(path));
        Find<QPushButton>(form, &slot == &form.AnimStuff ? "btnAnimChoose" : "btnStatChoose")->click();
    }
};

// A 320x400 8-bit bitmap whose pixels use exactly `colors` palette indices.
inline BitmapLayout FullSizeWithColors(int colors)
{
    BitmapLayout spec;
    spec.pixel = [colors](int x, int y) { return static_cast<std::uint8_t>((x + y) % colors); };
    return spec;
}

}  // namespace glimmerly::test

namespace glimmerly {
using test::Find;
using test::PageInFront;
using test::ShowPage;

// A help context in a failure message: its number, as the help file has it.
inline void PrintTo(THelpContext context, std::ostream* os) { *os << ContextNumber(context); }
}  // namespace glimmerly
