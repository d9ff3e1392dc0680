// SPDX-License-Identifier: GPL-3.0-or-later
// A dialog that remembers where the user left it, in its own section of
// the settings file: placed when it is made, its place written back as it
// closes. A settings file that cannot be written is reported (once per
// run) and the dialog closes all the same.
#pragma once

#include <functional>
#include <string>

#include <QDialog>

class QWidget;

namespace glimmerly {

class IniFile;
class TFormServices;

class TDialogPlacement {
public:
    // `formName` is the form's class name, which names its section.
    TDialogPlacement(QWidget& dialog, TFormServices& services, const char* formName);

    // Moves the dialog to its remembered place (see PlaceWindow).
    void place(bool againWhenFramed = true);
    // Writes the dialog's place, and whatever `more` writes, in one save.
    void save(const std::function<void(IniFile&)>& more = {});
    // The same, on the first way out only: OK, Cancel, Escape and the close
    // box may follow one another.
    void saveOnce();

private:
    QWidget& dialog_;
    TFormServices& services_;
    std::string section_;
    bool saved_ = false;
};

// A dialog that is made for one showing and saves its place on its first
// way out.
class TPlacedDialog : public QDialog {
public:
    TPlacedDialog(QWidget* owner, TFormServices& services, const char* formName);

    void done(int result) override;

protected:
    // Once the dialog has its size: help for its keys, and its place.
    void FormCreate();
    // On the first way out: its place written back.
    void FormClose();

private:
    TFormServices& services_;
    TDialogPlacement placement_;
};

}  // namespace glimmerly
