// SPDX-License-Identifier: GPL-3.0-or-later
// The window's import route (see ImportRoute.h).
#include "ui/ImportRoute.h"

#include <optional>

#include <QFileInfo>
#include <QImageReader>

#include "import/import_picture.h"
#include "import/import_rules.h"
#include "slots/extension_rule.h"
#include "ui/BusyCursor.h"
#include "ui/DM1.h"
#include "ui/ImportForm.h"
#include "ui/MainForm.h"

namespace glimmerly {
namespace {

// Qt refuses by default to allocate more than 256 MiB for one picture; the
// largest one we take needs 1 GiB as RGBA, and its size is checked first.
constexpr int kAllocationLimitMiB = 1024;

std::optional<ImportOptions> AskOptions(TMainForm& form, const TImportRequest& request)
{
    TQtImportDialogRunner real;
    TImportDialogRunner& runner = form.deps().importDialog ? *form.deps().importDialog : real;
    return runner.run(&form, form.deps().help, request);
}

// The save dialog, proposing a name beside the picture; nothing when
// cancelled or refused for its extension.
std::optional<std::string> AskTarget(TMainForm& form, const std::string& source)
{
    if (form.DM1 == nullptr)
        return std::nullopt;
    TFileDialog& dialog = form.DM1->SaveDialog1;
    dialog.Title = "Save imported picture as";
    dialog.FileName = ProposedImportName(source);
    if (!form.DM1->Execute(dialog, &form))
        return std::nullopt;
    if (const auto refused = ExtensionRefusal(dialog.FileName, dialog.DefaultExt)) {
        form.ErrorBox(*refused);
        return std::nullopt;
    }
    return dialog.FileName;
}

}  // namespace

QImage ReadPictureForImport(const std::string& path)
{
    const QString name = QString::fromStdString(path);
    if (const QFileInfo info(name); info.exists() && info.size() == 0)
        throw ImportRefused(path + " is empty.");
    QImageReader reader(name);
    reader.setAutoTransform(true);
    reader.setAllocationLimit(kAllocationLimitMiB);
    if (!reader.canRead())
        throw ImportRefused(path + " is not a picture that can be imported (" + reader.errorString().toStdString() +
                            ").");
    const QSize size = reader.size();
    if (size.isValid())
        RefuseOversizedPicture(path, size.width(), size.height());
    QImage image;
    if (!reader.read(&image) || image.isNull())
        throw ImportRefused(path + " is truncated or damaged: its pixels cannot be decoded (" +
                            reader.errorString().toStdString() + ").");
    // A reader that could not tell the size before decoding is checked after.
    RefuseOversizedPicture(path, image.width(), image.height());
    return image.convertToFormat(QImage::Format_RGBA8888);
}

bool ImportIntoSlot(TMainForm& form, TBitmapStuff& slot, const std::string& source)
{
    const TBitmapStuff& other = &slot == &form.AnimStuff ? form.StatStuff : form.AnimStuff;
    QImage picture;
    try {
        const TBusyCursor busy;
        picture = ReadPictureForImport(source);
    } catch (const ImportRefused& e) {
        form.ErrorBox(e.what());
        return false;
    }

    TImportRequest request{source, picture.width(), picture.height(), {}};
    request.proposed.colors = DefaultImportColors(other);
    request.proposed.fit = DefaultImportFit(picture.width(), picture.height());
    const std::optional<ImportOptions> options = AskOptions(form, request);
    if (!options)
        return false;
    const std::optional<std::string> target = AskTarget(form, source);
    if (!target)
        return false;
    if (const std::optional<std::string> problem = ImportTargetProblem(source, *target, other.FileName)) {
        form.ErrorBox(*problem);
        return false;
    }

    const RgbaView view{picture.width(), picture.height(),
                        {picture.constBits(), static_cast<std::size_t>(picture.sizeInBytes())},
                        picture.bytesPerLine()};
    try {
        const TBusyCursor busy;
        ImportPicture(view, *target, *options);
    } catch (const ImportRefused& e) {
        form.ErrorBox(source + ": " + e.what());
        return false;
    }
    return form.ChooseFile(slot, *target);
}

}  // namespace glimmerly
