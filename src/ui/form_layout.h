// SPDX-License-Identifier: GPL-3.0-or-later
// What every form shares: the Arial 12 px font its layout is measured in,
// controls placed at pixel positions with their help context, and the fixed
// dialog border (no minimise, no maximise, no resizing).
#pragma once

#include <QDialog>
#include <QFont>
#include <QString>

#include "ui/help_context.h"

namespace glimmerly {

QFont FormFont();

// Names the widget, puts it at x,y with size w x h and gives it its help
// context.
template <class W>
W* place(W* widget, const char* name, int x, int y, int w, int h, THelpContext context)
{
    widget->setObjectName(QString::fromLatin1(name));
    widget->setGeometry(x, y, w, h);
    if (context != THelpContext::None)
        SetHelpContext(widget, context);
    return widget;
}

// A dialog with a fixed border, its title, the form font, a client area of
// width x height and the help context of its topic.
void MakeFixedDialog(QDialog& dialog, const char* name, const char* title, int width, int height, THelpContext context);

}  // namespace glimmerly
