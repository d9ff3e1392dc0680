// SPDX-License-Identifier: GPL-3.0-or-later
#include "rules/placement.h"

namespace glimmerly {

std::string PlacementSection(const std::string& className) { return className.empty() ? className : className.substr(1); }

WindowPos RestorePlacement(const IniFile& ini, const std::string& section, int screenWidth, int screenHeight,
                           int winWidth, int winHeight)
{
    WindowPos pos;
    pos.left = ini.readInteger(section, "Left", (screenWidth - winWidth) / 2);
    pos.top = ini.readInteger(section, "Top", (screenHeight - winHeight) / 2);
    // 64-bit sums: a stored position near the integer limit must not wrap.
    if (std::int64_t{screenWidth} < std::int64_t{pos.left} + winWidth)
        pos.left = screenWidth - winWidth - 1;
    if (std::int64_t{screenHeight} < std::int64_t{pos.top} + winHeight)
        pos.top = screenHeight - winHeight - 1;
    return pos;
}

void SavePlacement(IniFile& ini, const std::string& section, WindowPos pos)
{
    ini.writeInteger(section, "Left", pos.left);
    ini.writeInteger(section, "Top", pos.top);
}

}  // namespace glimmerly
