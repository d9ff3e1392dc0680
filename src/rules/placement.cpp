// SPDX-License-Identifier: GPL-3.0-or-later
#include "rules/placement.h"

#include <algorithm>
#include <optional>

namespace glimmerly {

// Computes where windows open, from stored values, screen sizes and the frames of other windows,
// and stores the results. RestoreBesidePlacement tries the remembered place through
// RestorePlacement and looks for a free one with freePlace when that covers something; without a
// remembered place it goes to BesideWindows, whose last resort is BesideWindow.
// KeepTitleBarReachable stands apart and works on a list of monitors instead of one screen size.
// Edges are compared in 64 bits, so coordinates near the int limits do not wrap.
std::string PlacementSection(const std::string& className)
{
    // substr(1) throws on an empty string, so an empty name is returned as it is.
    return className.empty() ? className : className.substr(1);
}

WindowPos RestorePlacement(const IniFile& ini, const std::string& section, int screenWidth, int screenHeight,
                           int winWidth, int winHeight)
{
    WindowPos pos;
    // Each coordinate falls back to centring by itself: a 600 wide window on a 1024 wide screen
    // gets (1024 - 600) / 2 = 212.
    pos.left = ini.readInteger(section, "Left", (screenWidth - winWidth) / 2);
    pos.top = ini.readInteger(section, "Top", (screenHeight - winHeight) / 2);
    // 64-bit sums: a stored position near the integer limit must not wrap.
    if (std::int64_t{screenWidth} < std::int64_t{pos.left} + winWidth)
        pos.left = screenWidth - winWidth - 1;
    // A window 600 high stored at Top 500 on a 768 high screen would end at 1100, so it moves to
    // 768 - 600 - 1 = 167. One that ends exactly at the edge stays.
    if (std::int64_t{screenHeight} < std::int64_t{pos.top} + winHeight)
        pos.top = screenHeight - winHeight - 1;
    return pos;
}

namespace {

std::int64_t overlap(std::int64_t a0, std::int64_t a1, std::int64_t b0, std::int64_t b1)
{
    // Ranges that do not meet give a negative difference, which counts as no overlap: 0 to 10
    // against 20 to 30 gives -10, hence 0.
    return std::max<std::int64_t>(0, std::min(a1, b1) - std::max(a0, b0));
}

// How far apart two rectangles are along each axis, added (0 when they meet).
std::int64_t distance(const WindowRect& a, const WindowRect& b)
{
    const auto gap = [](std::int64_t a0, std::int64_t a1, std::int64_t b0, std::int64_t b1) {
        return std::max<std::int64_t>({0, b0 - a1, a0 - b1});
    };
    return gap(a.left, std::int64_t{a.left} + a.width, b.left, std::int64_t{b.left} + b.width) +
           gap(a.top, std::int64_t{a.top} + a.height, b.top, std::int64_t{b.top} + b.height);
}

}  // namespace

WindowPos KeepTitleBarReachable(WindowPos pos, int winWidth, int titleHeight, const std::vector<WindowRect>& screens)
{
    // A size of zero or less counts as one pixel, so the grip is at least 1 and a window off every
    // screen cannot pass as reachable.
    const std::int64_t width = std::max(1, winWidth);
    const std::int64_t bar = std::max(1, titleHeight);
    const std::int64_t grip = std::min<std::int64_t>(kTitleBarGrip, width);
    const std::int64_t left = pos.left, top = pos.top;
    const auto reachableOn = [&](const WindowRect& s) {
        // The bar's full height must be on this one screen, so a bar split between two stacked
        // monitors fails on both.
        return top >= s.top && top + bar <= std::int64_t{s.top} + s.height &&
               overlap(left, left + width, s.left, std::int64_t{s.left} + s.width) >= grip;
    };
    const WindowRect* best = nullptr;
    std::int64_t bestCover = -1, bestDistance = 0;
    for (const WindowRect& s : screens) {
        if (s.width <= 0 || s.height <= 0)
            continue;
        // One screen where the bar can be reached is enough, whatever was noted about earlier
        // ones.
        if (reachableOn(s))
            return pos;
        const WindowRect titleBar{pos.left, pos.top, static_cast<int>(width), static_cast<int>(bar)};
        const std::int64_t cover = overlap(left, left + width, s.left, std::int64_t{s.left} + s.width) *
                                   overlap(top, top + bar, s.top, std::int64_t{s.top} + s.height);
        const std::int64_t away = distance(titleBar, s);
        // The larger covered area wins. Distance counts only between screens that the bar does not
        // touch, and a tie keeps the earlier screen in the list.
        if (!best || cover > bestCover || (cover == bestCover && cover == 0 && away < bestDistance)) {
            best = &s;
            bestCover = cover;
            bestDistance = away;
        }
    }
    // With no screen of a usable size there is nothing to move the window onto.
    if (!best)
        return pos;
    const std::int64_t sLeft = best->left, sTop = best->top;
    const std::int64_t sRight = sLeft + best->width, sBottom = sTop + best->height;
    // std::clamp needs its lower bound not to exceed the upper one. On a screen lower than the bar
    // the max keeps that true, and the screen's top edge wins.
    const std::int64_t newTop = std::clamp(top, sTop, std::max(sTop, sBottom - bar));
    // The window may hang over either side until only the grip is left. At 400 wide on a screen
    // from 0 to 1024, left may run from 48 - 400 = -352 to 1024 - 48 = 976, so -390 becomes -352.
    const std::int64_t newLeft = std::clamp(left, sLeft + grip - width, std::max(sLeft + grip - width, sRight - grip));
    return {static_cast<int>(newLeft), static_cast<int>(newTop)};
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
    // This is the fallback when neither side has room. With an owner at 100, 600 wide, and a 400
    // wide window, the right side starts at 708 and ends at 1108. That fits a 1280 wide screen; on
    // a 1024 wide one the left side would be -308, so x stays 1024 - 400 = 624 and covers part of
    // the owner.
    std::int64_t x = std::max<std::int64_t>(0, std::int64_t{screenWidth} - winWidth);
    if (right + winWidth <= screenWidth)
        x = right;
    else if (left >= 0)
        x = left;
    // The outer max comes last, so a window taller than the screen starts at 0 and keeps its top
    // in view.
    const std::int64_t y =
        std::max<std::int64_t>(0, std::min<std::int64_t>(owner.top, std::int64_t{screenHeight} - winHeight));
    return {static_cast<int>(x), static_cast<int>(y)};
}

bool Overlaps(const WindowRect& a, const WindowRect& b)
{
    const auto right = [](const WindowRect& r) { return std::int64_t{r.left} + r.width; };
    const auto bottom = [](const WindowRect& r) { return std::int64_t{r.top} + r.height; };
    // The comparisons are strict, so rectangles that only touch do not overlap, and one without
    // area overlaps nothing.
    return a.width > 0 && a.height > 0 && b.width > 0 && b.height > 0 && a.left < right(b) && b.left < right(a) &&
           a.top < bottom(b) && b.top < bottom(a);
}

namespace {

// A place on the screen beside all of `shown` that covers none of them.
std::optional<WindowPos> freePlace(const std::vector<WindowRect>& shown, int winWidth, int winHeight, int screenWidth,
                                   int screenHeight)
{
    // The first entry seeds the box around all windows, so the list must not be empty; both
    // callers check that first.
    std::int64_t left = shown[0].left, top = shown[0].top;
    std::int64_t right = left + shown[0].width, bottom = top + shown[0].height;
    for (const WindowRect& r : shown) {
        left = std::min<std::int64_t>(left, r.left);
        top = std::min<std::int64_t>(top, r.top);
        right = std::max<std::int64_t>(right, std::int64_t{r.left} + r.width);
        bottom = std::max<std::int64_t>(bottom, std::int64_t{r.top} + r.height);
    }
    constexpr std::int64_t gap = 8;
    const auto clampTo = [](std::int64_t v, std::int64_t room) {
        return std::max<std::int64_t>(0, std::min<std::int64_t>(v, room));
    };
    const std::int64_t y = clampTo(top, std::int64_t{screenHeight} - winHeight);
    const std::int64_t x = clampTo(left, std::int64_t{screenWidth} - winWidth);
    // The order is the preference. Each place lies outside the common box by the gap, so space
    // between two shown windows is not tried.
    const std::int64_t candidates[][2] = {
        {right + gap, y},
        {left - gap - winWidth, y},
        {x, bottom + gap},
        {x, top - gap - winHeight},
    };
    for (const auto& c : candidates) {
        const WindowRect r{static_cast<int>(c[0]), static_cast<int>(c[1]), winWidth, winHeight};
        // The test uses the 64-bit candidates, because the narrowed copy in r is meaningful only
        // when the place is on the screen.
        const bool onScreen = c[0] >= 0 && c[1] >= 0 && c[0] + winWidth <= screenWidth &&
                              c[1] + winHeight <= screenHeight;
        if (onScreen && std::none_of(shown.begin(), shown.end(), [&](const WindowRect& a) { return Overlaps(a, r); }))
            return WindowPos{r.left, r.top};
    }
    return std::nullopt;
}

// Entries without area are dropped, or their corners would stretch the box freePlace builds. The
// order is kept, as BesideWindows falls back on the first entry.
std::vector<WindowRect> shownOf(const std::vector<WindowRect>& avoid)
{
    std::vector<WindowRect> shown;
    for (const WindowRect& r : avoid)
        if (r.width > 0 && r.height > 0)
            shown.push_back(r);
    return shown;
}

}  // namespace

WindowPos BesideWindows(const std::vector<WindowRect>& avoid, int winWidth, int winHeight, int screenWidth,
                        int screenHeight)
{
    const std::vector<WindowRect> shown = shownOf(avoid);
    if (shown.empty())
        return {0, 0};
    if (const auto free = freePlace(shown, winWidth, winHeight, screenWidth, screenHeight))
        return *free;
    return BesideWindow(shown[0], winWidth, winHeight, screenWidth, screenHeight);
}

WindowRect RestoreBesidePlacement(const IniFile& ini, const std::string& section, const std::vector<WindowRect>& avoid,
                                  int defaultWidth, int defaultHeight, int screenWidth, int screenHeight,
                                  int frameWidth, int frameHeight)
{
    WindowRect r;
    // A size too small to read in is not one the user chose.
    r.width = std::clamp(ini.readInteger(section, "Width", defaultWidth), 200, std::max(200, screenWidth));
    // The max keeps clamp's bounds in order on a screen lower than 150. On a 768 high screen a
    // stored 100 becomes 150 and 2000 becomes 768.
    r.height = std::clamp(ini.readInteger(section, "Height", defaultHeight), 150, std::max(150, screenHeight));
    // The result holds the window's own size, while places are tested with the frame added.
    const int outerWidth = r.width + frameWidth;
    const int outerHeight = r.height + frameHeight;
    const std::vector<WindowRect> shown = shownOf(avoid);
    const auto left = ini.readString(section, "Left");
    const auto top = ini.readString(section, "Top");
    // Both values must be there and readable, or RestorePlacement would pass off a centred
    // coordinate as the user's. One bad value leads to the first-time place below, with the
    // remembered size.
    if (left && top && ParseIniInteger(*left) && ParseIniInteger(*top)) {
        const WindowPos pos = RestorePlacement(ini, section, screenWidth, screenHeight, outerWidth, outerHeight);
        r.left = pos.left;
        r.top = pos.top;
        // The overlap is tested after the pull back onto the screen, since that move can itself
        // push the window over one to avoid.
        const WindowRect outer{r.left, r.top, outerWidth, outerHeight};
        if (std::none_of(shown.begin(), shown.end(), [&](const WindowRect& a) { return Overlaps(a, outer); }))
            return r;
        // Where the screen has no room beside them, the user's place stays.
        const auto free = shown.empty() ? std::nullopt
                                        : freePlace(shown, outerWidth, outerHeight, screenWidth, screenHeight);
        if (!free)
            return r;
        r.left = free->left;
        r.top = free->top;
        return r;
    }
    const WindowPos beside = BesideWindows(avoid, outerWidth, outerHeight, screenWidth, screenHeight);
    r.left = beside.left;
    r.top = beside.top;
    return r;
}

void SaveWindowRect(IniFile& ini, const std::string& section, const WindowRect& rect, bool withPosition)
{
    // Without a position the stored Left and Top are not touched, so a place known from earlier is
    // not overwritten.
    if (withPosition) {
        ini.setInteger(section, "Left", rect.left);
        ini.setInteger(section, "Top", rect.top);
    }
    ini.setInteger(section, "Width", rect.width);
    ini.setInteger(section, "Height", rect.height);
    ini.save();
}

}  // namespace glimmerly
