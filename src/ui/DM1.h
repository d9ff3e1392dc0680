// SPDX-License-Identifier: GPL-3.0-or-later
// The dialogs module: the file dialogs that the main window's
// operations share. A dialog's look (title, filter, default extension,
// options) and its last name live in TFileDialog; running it goes through
// TFileDialogRunner, which tests replace with scripted answers.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>

class QWidget;
class QFileDialog;

namespace glimmerly {

struct TFileDialog {
    enum Kind { Open, Save, Folder } kind = Open;  // Folder: an existing folder
    std::string Title;
    std::string Filter;      // "description|pattern" pairs
    std::string DefaultExt;  // without the dot
    bool fileMustExist = false;
    bool pathMustExist = false;
    bool overwritePrompt = false;

    std::string FileName;  // the last name; shown when the dialog opens
    // The filter shown, counted from 1; after Execute, the one the user had.
    int FilterIndex = 1;
};

// What the user accepted: the name, and the filter in use.
struct TFileChoice {
    std::string name;
    int filterIndex = 1;
};

class TFileDialogRunner {
public:
    virtual ~TFileDialogRunner() = default;
    // Shows `dialog` and returns the name the user accepted, or nothing.
    virtual std::optional<std::string> run(QWidget* owner, const TFileDialog& dialog) = 0;
    // The same with the filter in use; a runner that knows no filters
    // leaves the one the dialog opened with.
    virtual std::optional<TFileChoice> choose(QWidget* owner, const TFileDialog& dialog)
    {
        std::optional<std::string> name = run(owner, dialog);
        if (!name)
            return std::nullopt;
        return TFileChoice{std::move(*name), dialog.FilterIndex};
    }
};

// Qt's own widget dialog (a plain edit box for the name), modal to its
// owner. It opens at the size the user last left it, kept in the settings
// file `iniFileName` (none: the first size every time).
class TQtFileDialogRunner : public TFileDialogRunner {
public:
    explicit TQtFileDialogRunner(std::string iniFileName = {}) : iniFileName_(std::move(iniFileName)) {}
    std::optional<std::string> run(QWidget* owner, const TFileDialog& dialog) override;
    std::optional<TFileChoice> choose(QWidget* owner, const TFileDialog& dialog) override;

private:
    std::string iniFileName_;
};

// The open dialogs' own way with a typed name: where "photo" became
// "photo.BMP" and only photo.bmp stands in the folder, that one is taken.
// Qt's dialog for `dialog` that does so before it checks the name.
std::unique_ptr<QFileDialog> MakeFileDialog(QWidget* owner, const TFileDialog& dialog);

// Sets up `qt` as `dialog` says: title, filters matching without regard to
// case (then "All files (*)"), default suffix, modes and overwrite prompt,
// the last name selected.
void ConfigureFileDialog(QFileDialog& qt, const TFileDialog& dialog);
// The filter `qt` shows now, counted from 1 as TFileDialog::FilterIndex.
int ShownFilterIndex(const QFileDialog& qt);

// Runs `dialog`; when the user accepts, its FileName becomes the chosen
// name (the default extension added to a name typed without one; for an
// open dialog, the file whose extension differs only in case when that
// name does not exist), and FilterIndex holds the filter in use. Whether
// the name's extension is the right one is the caller's extension rule.
bool Execute(TFileDialog& dialog, TFileDialogRunner& runner, QWidget* owner);

class TDM1 {
public:
    explicit TDM1(TFileDialogRunner& runner);

    TFileDialog OpenBitmapDialog;      // the animation or static bitmap
    TFileDialog OpenLogoDialog;        // a logo to load
    TFileDialog SaveBitmapDialog;      // Tile/Chop, Center and Fewer Colors set their own title
    TFileDialog SaveLogoDialog;        // the merged logo
    TFileDialog OpenDiskImageDialog;   // an emulator's disk image to install the logo into
    TFileDialog SaveGifDialog;         // the logo's animation exported as a GIF
    TFileDialog PlymouthFolderDialog;  // the folder a Plymouth theme is written into

    bool Execute(TFileDialog& dialog, QWidget* owner) { return glimmerly::Execute(dialog, runner_, owner); }

private:
    TFileDialogRunner& runner_;
};

}  // namespace glimmerly
