// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's two kinds of message: ErrorBox for refused input, and
// the general error report for an error no operation handled. Both go
// through TMessageSink (as do the questions asked before writing into a
// disk image) so that tests can record them instead of showing a modal
// box; RunGuarded is the guard every handler runs inside.
#pragma once

#include <exception>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QMessageBox;
class QWidget;

namespace glimmerly {

class TMessageSink {
public:
    virtual ~TMessageSink() = default;
    // Caption "Glimmerly Error", the stop icon, one OK button.
    virtual void errorBox(QWidget* owner, const std::string& text) = 0;
    // The general error report: the error's text in a message box.
    virtual void errorReport(QWidget* owner, const std::string& text) = 0;
    // Something the user should know about an operation that succeeded.
    virtual void information(QWidget* owner, const std::string& text) = 0;
    // Asks before an operation that writes outside Glimmerly's own files:
    // a button named by what it does (`action`, "Install") and Cancel;
    // true for `action`.
    virtual bool confirm(QWidget* owner, const std::string& text, const std::string& action) = 0;
    // Asks which of `answers` (button captions with their Alt letters; the
    // first is the default) the user wants, beside Cancel: its index, or
    // nothing for Cancel.
    virtual std::optional<std::size_t> choose(QWidget* owner, const std::string& text,
                                              const std::vector<std::string>& answers) = 0;
};

// Shows the messages in modal QMessageBoxes owned by `owner`.
class TQtMessageSink : public TMessageSink {
public:
    void errorBox(QWidget* owner, const std::string& text) override;
    void errorReport(QWidget* owner, const std::string& text) override;
    void information(QWidget* owner, const std::string& text) override;
    bool confirm(QWidget* owner, const std::string& text, const std::string& action) override;
    std::optional<std::size_t> choose(QWidget* owner, const std::string& text,
                                      const std::vector<std::string>& answers) override;
};

// The question confirm asks, as a box not yet shown: the action's button
// (default, Enter) and Cancel (Escape), each with its Alt letter.
std::unique_ptr<QMessageBox> MakeConfirmBox(QWidget* owner, const std::string& text, const std::string& action);
// The question choose asks: a button an answer (btnChoice0, 1...; the
// first the default), and Cancel (Escape).
std::unique_ptr<QMessageBox> MakeChoiceBox(QWidget* owner, const std::string& text,
                                           const std::vector<std::string>& answers);

// Runs a handler; an error it did not handle itself (an input/output error
// or any other exception of ours) ends the user action and is reported,
// and the window stays open.
template <class Handler>
void RunGuarded(TMessageSink& sink, QWidget* owner, Handler&& handler)
{
    try {
        handler();
    } catch (const std::exception& e) {
        sink.errorReport(owner, e.what());
    }
}

}  // namespace glimmerly
