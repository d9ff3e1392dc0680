// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/DM1.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QTreeView>
#include <QLineEdit>
#include <QScreen>
#include <QStringList>

#include "rules/file_dialog_rules.h"
#include "import/import_rules.h"
#include "settings/ini_file.h"
#include "ui/window_modality.h"

namespace glimmerly {
namespace {

// Open dialogs need an existing file; save dialogs ask before overwriting one.
TFileDialog fileDialog(TFileDialog::Kind kind, std::string title, std::string filter, std::string ext)
{
    TFileDialog d;
    d.kind = kind;
    d.Title = std::move(title);
    d.Filter = std::move(filter);
    d.DefaultExt = std::move(ext);
    d.pathMustExist = true;
    d.fileMustExist = kind == TFileDialog::Open;
    d.overwritePrompt = kind == TFileDialog::Save;
    return d;
}

// Qt's open dialog refuses "photo.BMP" with "File not found" before anyone
// else sees the name; this one first takes photo.bmp where that is the
// one file meant.
class OpenFileDialog : public QFileDialog {
public:
    using QFileDialog::QFileDialog;

    void accept() override
    {
        const QStringList files = selectedFiles();
        if (files.size() == 1) {
            const std::string typed = files.first().toStdString();
            const std::string resolved = ResolveOpenName(typed);
            // selectFile leaves alone a name box the user is typing in.
            auto* edit = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            if (resolved != typed && edit)
                edit->setText(QString::fromStdString(resolved));
            else if (resolved != typed)
                selectFile(QString::fromStdString(resolved));
        }
        QFileDialog::accept();
    }
};

}  // namespace

TDM1::TDM1(TFileDialogRunner& runner)
    : OpenBitmapDialog(fileDialog(TFileDialog::Open, "Open Bitmap File",
                                  std::string("Bitmap (*.BMP)|*.BMP|") + OtherPicturesFilterText(), "BMP")),
      OpenLogoDialog(
          fileDialog(TFileDialog::Open, "Open Win95 Animated Logo", "Animated logo bitmap (*.SYS)|*.SYS", "SYS")),
      SaveBitmapDialog(fileDialog(TFileDialog::Save, "Save File", "Bitmap file|*.BMP", "BMP")),
      SaveLogoDialog(
          fileDialog(TFileDialog::Save, "Save Merged Files as Logo Bitmap", "Win95 logo bitmap|*.SYS", "SYS")),
      // Emulators name their images as they like, so any name will do.
      OpenDiskImageDialog(
          fileDialog(TFileDialog::Open, "Install Logo into Disk Image",
                     "Disk images|*.IMG;*.IMA;*.VHD;*.RAW;*.HDD;*.DSK;*.QCOW2;*.VDI;*.VMDK;*.VHDX|All files|*", "")),
      SaveGifDialog(fileDialog(TFileDialog::Save, "Export Animation as GIF", "Animated GIF|*.GIF", "GIF")),
      PlymouthFolderDialog(fileDialog(TFileDialog::Folder, "Export Plymouth Theme into Folder", "", "")),
      runner_(runner)
{
}

void ConfigureFileDialog(QFileDialog& qt, const TFileDialog& dialog)
{
    qt.setOption(QFileDialog::DontUseNativeDialog);
    qt.setWindowTitle(QString::fromStdString(dialog.Title));
    qt.setAcceptMode(dialog.kind == TFileDialog::Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    if (dialog.kind == TFileDialog::Folder) {
        qt.setFileMode(QFileDialog::Directory);
        qt.setOption(QFileDialog::ShowDirsOnly);
        if (!dialog.FileName.empty())
            qt.setDirectory(QString::fromStdString(dialog.FileName));
        return;
    }
    qt.setFileMode(dialog.fileMustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    qt.setOption(QFileDialog::DontConfirmOverwrite, !dialog.overwritePrompt);
    QStringList filters;
    for (const NameFilter& f : ParseNameFilters(dialog.Filter))
        filters << QString::fromStdString(f.description);
    filters << QString::fromLatin1(kAllFilesFilter);
    qt.setNameFilters(filters);
    if (dialog.FilterIndex >= 1 && dialog.FilterIndex <= filters.size())
        qt.selectNameFilter(filters[dialog.FilterIndex - 1]);
    // "*.BMP" must find logo.bmp, as it always has.
    qt.setFilter(qt.filter() & ~QDir::CaseSensitive);
    qt.setDefaultSuffix(QString::fromStdString(dialog.DefaultExt));
    // The detail view's columns as wide as what they show, the name taking
    // the rest, so that sizes and types are never cut ("126…KiB").
    if (auto* details = qt.findChild<QTreeView*>(QStringLiteral("treeView"))) {
        QHeaderView* header = details->header();
        header->setStretchLastSection(false);
        header->setSectionResizeMode(QHeaderView::ResizeToContents);
        header->setSectionResizeMode(0, QHeaderView::Stretch);
    }
    if (!dialog.FileName.empty()) {
        const QFileInfo last(QString::fromStdString(dialog.FileName));
        qt.setDirectory(last.absolutePath());
        qt.selectFile(last.fileName());
    }
}

std::unique_ptr<QFileDialog> MakeFileDialog(QWidget* owner, const TFileDialog& dialog)
{
    auto qt = dialog.kind == TFileDialog::Open ? std::make_unique<OpenFileDialog>(owner)
                                               : std::make_unique<QFileDialog>(owner);
    ConfigureFileDialog(*qt, dialog);
    return qt;
}

int ShownFilterIndex(const QFileDialog& qt)
{
    const qsizetype shown = qt.nameFilters().indexOf(qt.selectedNameFilter());
    return shown < 0 ? 1 : static_cast<int>(shown) + 1;
}

std::optional<std::string> TQtFileDialogRunner::run(QWidget* owner, const TFileDialog& dialog)
{
    std::optional<TFileChoice> chosen = choose(owner, dialog);
    if (!chosen)
        return std::nullopt;
    return std::move(chosen->name);
}

std::optional<TFileChoice> TQtFileDialogRunner::choose(QWidget* owner, const TFileDialog& dialog)
{
    const std::unique_ptr<QFileDialog> qt = MakeFileDialog(owner, dialog);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // An empty name reads as an empty file: the first size.
    const DialogSize size = FileDialogSize(IniFile(iniFileName_), screen.width(), screen.height());
    qt->resize(size.width, size.height);
    const int result = ExecWindowModal(*qt);
    if (!iniFileName_.empty() && DialogSize{qt->width(), qt->height()} != size) {
        try {
            IniFile ini(iniFileName_);
            SaveFileDialogSize(ini, {qt->width(), qt->height()});
        } catch (const IniWriteError&) {
            // The size is a comfort; the file the user chose matters more,
            // and the settings file's trouble shows when the window closes.
        }
    }
    if (result != QDialog::Accepted || qt->selectedFiles().isEmpty())
        return std::nullopt;
    return TFileChoice{qt->selectedFiles().first().toStdString(), ShownFilterIndex(*qt)};
}

bool Execute(TFileDialog& dialog, TFileDialogRunner& runner, QWidget* owner)
{
    const std::optional<TFileChoice> chosen = runner.choose(owner, dialog);
    if (!chosen)
        return false;
    dialog.FileName = WithDefaultExtension(chosen->name, dialog.DefaultExt);
    if (dialog.kind == TFileDialog::Open)
        dialog.FileName = ResolveOpenName(dialog.FileName);
    dialog.FilterIndex = chosen->filterIndex;
    return true;
}

}  // namespace glimmerly
