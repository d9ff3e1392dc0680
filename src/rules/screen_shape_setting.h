// SPDX-License-Identifier: GPL-3.0-or-later
// The remembered screen shape of the preview, the thumbnail, Export and Fit:
// "ScreenShape" in the settings file's [Settings] section, "640x400" or
// "4:3".
#pragma once

#include "settings/ini_file.h"
#include "slots/screen_shape.h"

namespace glimmerly {

// 640x400 unless the file says 4:3.
ScreenShape ReadScreenShape(const IniFile& ini);

// Writes the shape and saves the file; throws IniWriteError when it cannot.
void WriteScreenShape(IniFile& ini, ScreenShape shape);

}  // namespace glimmerly
