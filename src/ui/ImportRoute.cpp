// SPDX-License-Identifier: GPL-3.0-or-later
// The window's import route (see ImportRoute.h).
#include "ui/ImportRoute.h"

#include <atomic>
#include <exception>
#include <optional>
#include <thread>

#include <QEventLoop>
#include <QProgressDialog>
#include <QTimer>

#include "import/import_picture.h"
#include "platform/io_error.h"
#include "platform/paths.h"
#include "rules/file_step_text.h"
#include "rules/import_reasons.h"
#include "import/import_rules.h"
#include "slots/extension_rule.h"
#include "ui/BusyCursor.h"
#include "ui/DM1.h"
#include "ui/ImportForm.h"
#include "ui/LogoPage.h"
#include "ui/MainForm.h"

namespace glimmerly {
namespace {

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
    if (form.dialogs() == nullptr)
        return std::nullopt;
    TFileDialog& dialog = form.dialogs()->SaveBitmapDialog;
    dialog.Title = "Save imported picture as";
    dialog.FileName = ProposedImportName(source);
    if (!form.dialogs()->Execute(dialog, &form))
        return std::nullopt;
    if (const auto refused = ExtensionRefusal(dialog.FileName, dialog.DefaultExt)) {
        form.ErrorBox(*refused);
        return std::nullopt;
    }
    return dialog.FileName;
}

}  // namespace

TImportProgress& ImportProgress()
{
    static TImportProgress settings;
    return settings;
}

std::optional<IndexedPicture> ImportOffThread(TMainForm& form, const std::string& source,
                                              const std::function<IndexedPicture(const std::atomic<bool>*)>& work)
{
    std::atomic<bool> cancel{false};
    std::atomic<bool> done{false};
    std::optional<IndexedPicture> result;
    std::exception_ptr failure;
    QEventLoop loop;
    std::thread worker([&] {
        try {
            result = work(&cancel);
        } catch (...) {
            failure = std::current_exception();
        }
        done.store(true);
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });

    const TBusyCursor busy;
    QProgressDialog progress(QString::fromStdString("Importing " + BaseNameOf(source) + "..."),
                             QStringLiteral("Cancel"), 0, 0, &form);
    progress.setWindowTitle(QStringLiteral("Import Picture"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(1 << 30);  // shown by our own timer, below
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    progress.reset();
    progress.hide();
    QObject::connect(&progress, &QProgressDialog::canceled, [&] { cancel.store(true); });
    QTimer show;
    show.setSingleShot(true);
    QObject::connect(&show, &QTimer::timeout, [&] {
        if (done.load())
            return;
        progress.show();
        loop.quit();  // on with the user's input, which the modal dialog now takes
        if (ImportProgress().shown)
            ImportProgress().shown(progress);
    });
    show.start(ImportProgress().delayMs);
    // Until the dialog shows, the window repaints but keeps the user's
    // clicks and keys for later, so nothing else starts meanwhile.
    while (!done.load())
        loop.exec(progress.isVisible() ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
    worker.join();
    show.stop();
    progress.hide();

    if (failure)
        std::rethrow_exception(failure);
    if (cancel.load())
        return std::nullopt;
    return result;
}

bool ImportIntoSlot(TMainForm& form, TBitmapStuff& slot, const std::string& source)
{
    const TBitmapStuff& other = &slot == &form.AnimStuff ? form.StatStuff : form.AnimStuff;
    PictureSize size;
    try {
        const TBusyCursor busy;
        size = ProbePicture(source);
    } catch (const ImportRefused& e) {
        form.ErrorBox(e.what());
        return false;
    }

    TImportRequest request{source, size.width, size.height, {}};
    request.proposed.colors = DefaultImportColors(other);
    request.proposed.fit = DefaultImportFit(size.width, size.height);
    request.proposed.shape = form.logoPage().shape();
    request.colorsReason = ImportColorsReason(&slot == &form.AnimStuff ? SlotRole::Static : SlotRole::Animation, other);
    // A picture too large to take as it is is offered Fit, with the
    // reason, and refused before the save dialog if Fit is turned off.
    request.fitReason = UnfittedSizeReason(source, size.width, size.height);
    if (request.fitReason)
        request.proposed.fit = true;
    const std::optional<ImportOptions> options = AskOptions(form, request);
    if (!options)
        return false;
    if (request.fitReason && !options->fit) {
        form.ErrorBox(*request.fitReason);
        return false;
    }
    const std::optional<std::string> target = AskTarget(form, source);
    if (!target)
        return false;
    if (const std::optional<std::string> problem = ImportTargetProblem(source, *target, other.FileName)) {
        form.ErrorBox(*problem);
        return false;
    }
    // A target that cannot be written is told before the picture is decoded.
    if (const std::optional<std::string> problem = SaveTargetProblem(*target)) {
        form.services().report(*problem);
        return false;
    }

    std::optional<IndexedPicture> picture;
    try {
        picture = ImportOffThread(
            form, source, [&](const std::atomic<bool>* cancel) { return ImportPictureFile(source, *options, cancel); });
    } catch (const ImportCancelled&) {
        return false;
    } catch (const ImportRefused& e) {
        form.ErrorBox(e.what());
        return false;
    } catch (const IoError& e) {
        form.services().report(FileStepFailure(FileStep::Read, source, e));
        return false;
    }
    if (!picture)
        return false;
    std::optional<std::string> failed;
    try {
        const TBusyCursor busy;
        WriteImportedPicture(*picture, *target);
    } catch (const IoError& e) {
        failed = FileStepFailure(FileStep::Save, *target, e);
    }
    if (failed) {
        form.services().report(*failed);
        return false;
    }
    return form.ChooseFile(slot, *target);
}

}  // namespace glimmerly
