// SPDX-License-Identifier: GPL-3.0-or-later
// The program's own pictures, drawn in code: the icon, and the 64x64
// picture on page "Help". Shapes only, no text, so no display is needed.
#pragma once

#include <QImage>

namespace glimmerly {

// The icon at `size` x `size` pixels.
QImage DrawGlimmerlyIcon(int size);

// The picture of page "Help", 64x64 logical pixels drawn at `ratio` screen
// pixels each (64x64 pixels at 1).
QImage DrawAboutPicture(double ratio = 1);

}  // namespace glimmerly
