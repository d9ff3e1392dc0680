// SPDX-License-Identifier: GPL-3.0-or-later
// Help contexts carried by widgets, as every window and most controls have
// one: what F1, Shift+F1 and the help button ask the help file for.
#pragma once

#include "helpfile/help_contexts.h"

class QWidget;

namespace glimmerly {

void SetHelpContext(QWidget* widget, THelpContext context);
THelpContext HelpContextOf(const QWidget* widget);  // None: none of its own
// The context of the widget or of its nearest enclosing widget that has one.
THelpContext NearestHelpContext(const QWidget* widget);

}  // namespace glimmerly
