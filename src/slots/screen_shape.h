// SPDX-License-Identifier: GPL-3.0-or-later
// The screen a logo is seen on. The machine showed its 320x400 start-up
// screen on a 4:3 monitor, filling it, so each pixel there is 5/3 as wide as
// it is tall; square pixels make the 640x400 picture instead. The preview,
// the export and Fit all ask which.
#pragma once

#include <optional>
#include <string_view>

namespace glimmerly {

enum class ScreenShape { Wide640x400, Monitor4x3 };

// The names the command line and the settings file use: "640x400" and "4:3".
std::string_view ScreenShapeName(ScreenShape shape);
std::optional<ScreenShape> ScreenShapeNamed(std::string_view name);

}  // namespace glimmerly
