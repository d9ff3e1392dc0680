// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/window_modality.h"

#include <QDialog>

namespace glimmerly {

// Limits a dialog's modality to its owner; it must be set before exec, which keeps a modality
// already chosen.
void MakeWindowModal(QWidget& dialog)
{
    if (dialog.parentWidget() != nullptr)
        dialog.setWindowModality(Qt::WindowModal);
}

int ExecWindowModal(QDialog& dialog)
{
    MakeWindowModal(dialog);
    return dialog.exec();
}

}  // namespace glimmerly
