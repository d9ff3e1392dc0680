// SPDX-License-Identifier: GPL-3.0-or-later
// The shape the pages' file operations share: a name asked in one of the
// dialogs module's dialogs, a name with another extension refused, the
// operation run under the busy cursor, then the page brought up to date.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "rules/file_step_text.h"
#include "ui/DM1.h"

namespace glimmerly {

class TFormServices;

struct TSaveOperation {
    TFileDialog TDM1::*dialog = nullptr;
    // The dialog's title for this operation; empty: the dialog's own.
    std::string title;
    // Runs under the busy cursor with the chosen name.
    std::function<void(const std::string& name)> run;
    // Runs afterwards, the cursor restored; none: nothing to refresh.
    std::function<void()> refresh;
    // Asked once the name is chosen: the operation's own refusal, shown
    // instead of running; none: the operation never refuses.
    std::function<std::optional<std::string>()> refusal;
    // What the operation does with the chosen file, for the message that
    // names it when an input/output error stops the operation.
    FileStep step = FileStep::Save;
    // The name the dialog opens with, in the source's folder; empty: none.
    std::string proposedName = {};
};

// Runs `operation`: the dialog opens with the proposed name (or none), over the
// services' owner; a name whose extension is not the dialog's is refused
// with the extension rule's text, and then the operation's own refusal is
// shown if it has one. False when there are no dialogs, or the user
// cancelled, or the name or the operation was refused, or an input/output
// error stopped it: that one is reported naming the step and the file (the
// busy cursor already gone), and the refresh is left out. Any other error
// the operation raises reaches the caller.
bool RunSaveOperation(TDM1* dialogs, const TFormServices& services, const TSaveOperation& operation);

}  // namespace glimmerly
