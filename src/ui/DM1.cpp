// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/DM1.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStringList>

#include "rules/file_dialog_rules.h"
#include "rules/import_rules.h"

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

}  // namespace

TDM1::TDM1(TFileDialogRunner& runner)
    : OpenDialog1(fileDialog(TFileDialog::Open, "Open Bitmap File",
                             std::string("Bitmap (*.BMP)|*.BMP|") + kOtherPicturesFilterText, "BMP")),
      OpenDialog2(fileDialog(TFileDialog::Open, "Open Win95 Animated Logo", "Animated logo bitmap (*.SYS)|*.SYS", "SYS")),
      SaveDialog1(fileDialog(TFileDialog::Save, "Save File", "Bitmap file|*.BMP", "BMP")),
      SaveDialog2(fileDialog(TFileDialog::Save, "Save Merged Files as Logo Bitmap", "Win95 logo bitmap|*.SYS", "SYS")),
      runner_(runner)
{
}

void ConfigureFileDialog(QFileDialog& qt, const TFileDialog& dialog)
{
    qt.setOption(QFileDialog::DontUseNativeDialog);
    qt.setWindowTitle(QString::fromStdString(dialog.Title));
    qt.setAcceptMode(dialog.kind == TFileDialog::Open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    qt.setFileMode(dialog.fileMustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    qt.setOption(QFileDialog::DontConfirmOverwrite, !dialog.overwritePrompt);
    QStringList filters;
    for (const NameFilter& f : ParseNameFilters(dialog.Filter))
        filters << QString::fromStdString(f.description);
    qt.setNameFilters(filters);
    if (dialog.FilterIndex >= 1 && dialog.FilterIndex <= filters.size())
        qt.selectNameFilter(filters[dialog.FilterIndex - 1]);
    // "*.BMP" must find logo.bmp, as it always has.
    qt.setFilter(qt.filter() & ~QDir::CaseSensitive);
    qt.setDefaultSuffix(QString::fromStdString(dialog.DefaultExt));
    if (!dialog.FileName.empty()) {
        const QFileInfo last(QString::fromStdString(dialog.FileName));
        qt.setDirectory(last.absolutePath());
        qt.selectFile(last.fileName());
    }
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
    QFileDialog qt(owner);
    ConfigureFileDialog(qt, dialog);
    if (qt.exec() != QDialog::Accepted || qt.selectedFiles().isEmpty())
        return std::nullopt;
    return TFileChoice{qt.selectedFiles().first().toStdString(), ShownFilterIndex(qt)};
}

bool Execute(TFileDialog& dialog, TFileDialogRunner& runner, QWidget* owner)
{
    const std::optional<TFileChoice> chosen = runner.choose(owner, dialog);
    if (!chosen)
        return false;
    dialog.FileName = WithDefaultExtension(chosen->name, dialog.DefaultExt);
    dialog.FilterIndex = chosen->filterIndex;
    dialog.ExtensionDifferent = ExtensionDiffers(dialog.FileName, dialog.DefaultExt);
    return true;
}

}  // namespace glimmerly
