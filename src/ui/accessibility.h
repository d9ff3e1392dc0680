// SPDX-License-Identifier: GPL-3.0-or-later
// What screen readers are told beyond Qt's own: the main window is a
// window (it is a QDialog only for its fixed border), a colour box is a
// button named with its colour, and the palette grid, which paints its
// cells itself, is a table of rows and cells with their values.
#pragma once

namespace glimmerly {

// Puts our interfaces in place; once is enough, calling again does nothing.
void InstallAccessibleInterfaces();

}  // namespace glimmerly
