// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/SaveOperation.h"

#include "platform/io_error.h"
#include "slots/extension_rule.h"
#include "ui/BusyCursor.h"
#include "ui/FormServices.h"

namespace glimmerly {

// Runs one save from file dialog to finished file and returns true only if the file step
// completed. The name chosen in the dialog must pass the extension check, then the operation's own
// optional refusal, before run is called. Cancelling ends quietly, while refusals and IoError are
// shown to the user; other exceptions pass to the caller.
bool RunSaveOperation(TDM1* dialogs, const TFormServices& services, const TSaveOperation& operation)
{
    if (dialogs == nullptr)
        return false;
    TFileDialog& dialog = dialogs->*operation.dialog;
    dialog.FileName = operation.proposedName;
    if (!operation.title.empty())
        dialog.Title = operation.title;
    if (!dialogs->Execute(dialog, services.owner()))
        return false;
    if (const auto refused = ExtensionRefusal(dialog.FileName, dialog.DefaultExt)) {
        services.ErrorBox(*refused);
        return false;
    }
    if (operation.refusal) {
        if (const auto refused = operation.refusal()) {
            services.ErrorBox(*refused);
            return false;
        }
    }
    const std::string name = dialog.FileName;
    std::optional<std::string> failed;
    try {
        // Lives only inside the try block, so it is gone before a failure is reported.
        const TBusyCursor busy;
        operation.run(name);
    } catch (const IoError& e) {
        failed = FileStepFailure(operation.step, name, e);
    }
    if (failed) {
        services.report(*failed);
        return false;
    }
    // Reached only after a successful run.
    if (operation.refresh)
        operation.refresh();
    return true;
}

}  // namespace glimmerly
