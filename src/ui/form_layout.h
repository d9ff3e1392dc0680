// SPDX-License-Identifier: GPL-3.0-or-later
// What every form shares: the Arial 12 px font its layout is measured in,
// controls placed at pixel positions with their help context, and the fixed
// dialog border (no minimise, no maximise, no resizing). Where the desktop
// asks for larger text than its default, the font and every position and
// size grow by the same factor, so each text keeps its room.
#pragma once

#include <QDialog>
#include <QFont>
#include <QRect>
#include <QString>

#include "ui/help_context.h"

namespace glimmerly {

// How much larger than drawn the forms' text is: 1 while the application
// font (the desktop's) is at most 11 pt at 96 dpi, the largest default of
// the common desktops (GNOME 11 pt, KDE 10 pt, Qt's own 9 pt); above that
// the application font's whole pixel size over the forms' 12 px, so the
// forms' text is as large as the desktop's.
double FormTextScale();
// How much larger than drawn the forms' positions and sizes are: 1 at the
// drawn size, else a tenth more than the text, for texts drawn tight.
double FormScale();

// A length of the forms' drawn layout at the scale in force, and a
// rectangle of it.
int FormUnits(int length);
QRect FormRect(int x, int y, int w, int h);

// Arial at 12 px, or at the desktop's larger size (12 x FormTextScale()).
QFont FormFont();

// Names the widget, puts it at x,y with size w x h (in the forms' drawn
// layout, scaled) and gives it its help context.
template <class W>
W* place(W* widget, const char* name, int x, int y, int w, int h, THelpContext context)
{
    widget->setObjectName(QString::fromLatin1(name));
    widget->setGeometry(FormUnits(x), FormUnits(y), FormUnits(w), FormUnits(h));
    if (context != THelpContext::None)
        SetHelpContext(widget, context);
    return widget;
}

// A dialog with a fixed border, its title, the form font, a client area of
// width x height (scaled) and the help context of its topic.
void MakeFixedDialog(QDialog& dialog, const char* name, const char* title, int width, int height, THelpContext context);

}  // namespace glimmerly
