// SPDX-License-Identifier: GPL-3.0-or-later
// What a dialog needs of the window that opens it: the settings file's
// name, the message sink and the help hook. Messages appear over the main
// window, whichever form raised them; an unwritable settings file is
// reported once per run, by whichever form met it first.
#pragma once

#include <functional>
#include <string>
#include <utility>

class QWidget;

namespace glimmerly {

class THelpHook;
class TMessageSink;

class TFormServices {
public:
    TFormServices(std::string iniFileName, TMessageSink* messages, THelpHook* help, QWidget* owner)
        : iniFileName_(std::move(iniFileName)), messages_(messages), help_(help), owner_(owner)
    {
    }

    const std::string& iniFileName() const { return iniFileName_; }
    TMessageSink* messages() const { return messages_; }
    THelpHook* help() const { return help_; }
    // The window the messages and file dialogs belong to.
    QWidget* owner() const { return owner_; }

    // Lets the help hook answer F1 and the help button in `window`.
    void watch(QWidget* window) const;
    // Refused input: "Glimmerly Error", stop icon, OK.
    void ErrorBox(const std::string& text) const;
    // A file step that failed: the general error report, titled "Glimmerly".
    void report(const std::string& text) const;
    // Something the user should know about an operation that succeeded.
    void information(const std::string& text) const;
    // Runs a handler inside the general error report.
    void guarded(const std::function<void()>& handler) const;
    // Reports a settings file that cannot be written, once per run.
    void reportSettingsWriteError(const std::string& text);

private:
    std::string iniFileName_;
    TMessageSink* messages_;
    THelpHook* help_;
    QWidget* owner_;
    bool settingsErrorShown_ = false;
};

}  // namespace glimmerly
