// SPDX-License-Identifier: GPL-3.0-or-later
// Modal dialogs that block their owner, not the whole program: the help
// window (a window of its own) stays usable beside any open dialog.
#pragma once

class QDialog;
class QWidget;

namespace glimmerly {

// Makes `dialog` modal to its owner window only, when it has one.
void MakeWindowModal(QWidget& dialog);

// Runs `dialog` as QDialog::exec does, but modal to its owner only
// (exec alone makes a dialog modal to every window of the program).
int ExecWindowModal(QDialog& dialog);

}  // namespace glimmerly
