// SPDX-License-Identifier: GPL-3.0-or-later
#include "rules/screen_shape_setting.h"

#include <string>

namespace glimmerly {
namespace {

// Keeps the screen shape in the settings file by name; a name that ScreenShapeNamed does not
// recognise reads as Wide640x400, and a write saves at once.
constexpr const char* kSection = "Settings";
constexpr const char* kKey = "ScreenShape";

}  // namespace

ScreenShape ReadScreenShape(const IniFile& ini)
{
    return ScreenShapeNamed(ini.readString(kSection, kKey, "")).value_or(ScreenShape::Wide640x400);
}

void WriteScreenShape(IniFile& ini, ScreenShape shape)
{
    ini.writeString(kSection, kKey, std::string(ScreenShapeName(shape)));
}

}  // namespace glimmerly
