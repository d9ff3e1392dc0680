// SPDX-License-Identifier: GPL-3.0-or-later
#include "rules/placement.h"

#include <algorithm>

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
    ini.setInteger(section, "Left", pos.left);
    ini.setInteger(section, "Top", pos.top);
    ini.save();
}

WindowPos BesideWindow(const WindowRect& owner, int winWidth, int winHeight, int screenWidth, int screenHeight)
{
    constexpr std::int64_t gap = 8;
    const std::int64_t right = std::int64_t{owner.left} + owner.width + gap;
    const std::int64_t left = std::int64_t{owner.left} - gap - winWidth;
    std::int64_t x = std::max<std::int64_t>(0, std::int64_t{screenWidth} - winWidth);
    if (right + winWidth <= screenWidth)
        x = right;
    else if (left >= 0)
        x = left;
    const std::int64_t y = std::max<std::int64_t>(0, std::min<std::int64_t>(owner.top, std::int64_t{screenHeight} - winHeight));
    return {static_cast<int>(x), static_cast<int>(y)};
}

WindowRect RestoreBesidePlacement(const IniFile& ini, const std::string& section, const WindowRect& owner,
                                  int defaultWidth, int defaultHeight, int screenWidth, int screenHeight)
{
    WindowRect r;
    // A size too small to read in is not one the user chose.
    r.width = std::clamp(ini.readInteger(section, "Width", defaultWidth), 200, std::max(200, screenWidth));
    r.height = std::clamp(ini.readInteger(section, "Height", defaultHeight), 150, std::max(150, screenHeight));
    const auto left = ini.readString(section, "Left");
    const auto top = ini.readString(section, "Top");
    if (!left || !top || !ParseIniInteger(*left) || !ParseIniInteger(*top)) {
        const WindowPos beside = BesideWindow(owner, r.width, r.height, screenWidth, screenHeight);
        r.left = beside.left;
        r.top = beside.top;
        return r;
    }
    const WindowPos pos = RestorePlacement(ini, section, screenWidth, screenHeight, r.width, r.height);
    r.left = pos.left;
    r.top = pos.top;
    return r;
}

void SaveWindowRect(IniFile& ini, const std::string& section, const WindowRect& rect)
{
    ini.setInteger(section, "Left", rect.left);
    ini.setInteger(section, "Top", rect.top);
    ini.setInteger(section, "Width", rect.width);
    ini.setInteger(section, "Height", rect.height);
    ini.save();
}

}  // namespace glimmerly
