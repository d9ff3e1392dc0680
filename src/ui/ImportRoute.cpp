// SPDX-License-Identifier: GPL-3.0-or-later
// The window's import route (see ImportRoute.h).
#include "ui/ImportRoute.h"

#include <atomic>
#include <exception>
#include <functional>
#include <optional>
#include <thread>

#include <QEventLoop>
#include <QProgressDialog>
#include <QTimer>

#include "import/import_picture.h"
#include "import/picture_decoder.h"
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
    return runner.run(&form, form.services(), request);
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

// `work` on a thread of its own while the window's event loop goes on (so
// it repaints), with a progress dialog saying `label` once the work has
// taken ImportProgress().delayMs. False when cancelled; the work's refusal
// or error is thrown here, on the GUI thread.
bool RunOffThread(TMainForm& form, const std::string& label, const std::function<void(const std::atomic<bool>*)>& work)
{
    std::atomic<bool> cancel{false};
    std::atomic<bool> done{false};
    std::exception_ptr failure;
    QEventLoop loop;
    const std::function<void()> working = ImportProgress().working;
    std::thread worker([&] {
        try {
            if (working)
                working();
            work(&cancel);
        } catch (...) {
            failure = std::current_exception();
        }
        done.store(true);
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });

    const TBusyCursor busy;
    QProgressDialog progress(QString::fromStdString(label), QStringLiteral("Cancel"), 0, 0, &form);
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

    if (failure) {
        try {
            std::rethrow_exception(failure);
        } catch (const ImportCancelled&) {
            return false;
        }
    }
    return !cancel.load();
}

// Tells why the picture or its import was refused, or why reading it
// failed; true when there was nothing to tell.
bool Refused(TMainForm& form, const std::string& source, const std::function<void()>& step)
{
    try {
        step();
        return false;
    } catch (const UnfittedPictureRefused& e) {
        // In the window's words: its check box, not the command line's option.
        form.ErrorBox(UnfittedSizeReason(e.path(), e.size().width, e.size().height).value_or(e.what()));
    } catch (const ImportRefused& e) {
        form.ErrorBox(e.what());
    } catch (const IoError& e) {
        form.services().report(FileStepFailure(FileStep::Read, source, e));
    }
    return true;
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
    std::optional<IndexedPicture> picture;
    if (!RunOffThread(form, "Importing " + BaseNameOf(source) + "...",
                      [&](const std::atomic<bool>* cancel) { picture = work(cancel); }))
        return std::nullopt;
    return picture;
}

bool ImportIntoSlot(TMainForm& form, TBitmapStuff& slot, const std::string& source)
{
    const TBitmapStuff& other = &slot == &form.AnimStuff ? form.StatStuff : form.AnimStuff;
    PictureSize size;
    if (Refused(form, source, [&] {
            const TBusyCursor busy;
            size = ProbePicture(source);
        }))
        return false;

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

    // The whole picture is decoded before anything is asked, as it is
    // proposed, so that a damaged or truncated one is refused first; the
    // import then takes these pixels, decoding again only when the user
    // changed Fit to a decoding they do not serve.
    std::optional<DecodedPicture> decoded;
    bool finished = false;
    if (Refused(form, source,
                [&] {
                    finished = RunOffThread(form, "Reading " + BaseNameOf(source) + "...",
                                            [&](const std::atomic<bool>* cancel) {
                                                decoded = DecodePicture(source, request.proposed.fit, cancel);
                                            });
                }) ||
        !finished || !decoded)
        return false;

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
    // A target that cannot be written is told before the picture is imported.
    if (const std::optional<std::string> problem = SaveTargetProblem(*target)) {
        form.services().report(*problem);
        return false;
    }

    std::optional<IndexedPicture> picture;
    finished = false;
    if (Refused(form, source,
                [&] {
                    finished = RunOffThread(form, "Importing " + BaseNameOf(source) + "...",
                                            [&](const std::atomic<bool>* cancel) {
                                                if (!DecodedFor(*decoded, options->fit)) {
                                                    decoded.reset();  // one picture held at a time
                                                    decoded = DecodePicture(source, options->fit, cancel);
                                                }
                                                picture = ImportDecodedPicture(source, *decoded, *options, cancel);
                                            });
                }) ||
        !finished || !picture)
        return false;
    decoded.reset();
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
