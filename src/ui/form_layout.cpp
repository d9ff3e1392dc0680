// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/form_layout.h"

namespace glimmerly {

QFont FormFont()
{
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(12);
    return font;
}

void MakeFixedDialog(QDialog& dialog, const char* name, const char* title, int width, int height, THelpContext context)
{
    dialog.setObjectName(QString::fromLatin1(name));
    dialog.setWindowTitle(QString::fromUtf8(title));
    dialog.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint | Qt::WindowContextHelpButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint);
    dialog.setFont(FormFont());
    dialog.setFixedSize(width, height);
    SetHelpContext(&dialog, context);
}

}  // namespace glimmerly
