// SPDX-License-Identifier: GPL-3.0-or-later
// Disabled controls that can still be read: a dark desktop theme may give
// disabled text a grey barely lighter than its dark grey background. The
// application's palette keeps its dimmed look but at a contrast of 3:1 at
// least, whatever theme it comes from, and again when the theme changes.
#pragma once

#include <QPalette>

class QApplication;

namespace glimmerly {

// The contrast a disabled control's text keeps with its background.
inline constexpr double kDisabledTextContrast = 3.0;

// `palette` with each disabled text colour (window text, text, button
// text) brought towards its enabled colour until it reads on its background.
QPalette WithReadableDisabledText(const QPalette& palette);

// Applies that to the application's palette now and whenever it changes.
void KeepDisabledTextReadable(QApplication& app);

}  // namespace glimmerly
