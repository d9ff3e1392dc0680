// SPDX-License-Identifier: GPL-3.0-or-later
// Where a window comes back: centred at first, then where the user left it,
// pulled back onto the screen.
#include <gtest/gtest.h>

#include "fixtures/bmp_builder.h"
#include "rules/placement.h"
#include "settings/ini_file.h"

namespace glimmerly {
namespace {

using test::TempDir;

// Runs window positions through a real INI file: stored text is restored against a given screen
// and window size, and a saved position is read back.
void writeText(const std::string& path, const std::string& text) { test::WriteBytes(path, {text.begin(), text.end()}); }

TEST(Placement, CentresPullsBackAndKeepsNegatives)
{
    const struct {
        const char* what;
        const char* stored;  // INI text of [MainForm]
        int screenW, screenH, winW, winH;
        WindowPos expected;
    } cases[] = {
        {"first start", "", 640, 480, 400, 200, {120, 140}},
        {"odd remainder truncates", "", 641, 481, 400, 200, {120, 140}},
        {"too far right and down", "Left=900\nTop=700\n", 800, 600, 420, 200, {379, 399}},
        {"touching the edge", "Left=380\nTop=400\n", 800, 600, 420, 200, {380, 400}},
        {"negative stays", "Left=-50\nTop=-20\n", 800, 600, 420, 200, {-50, -20}},
        {"junk counts as missing", "Left=abc\nTop=\n", 800, 600, 400, 200, {200, 200}},
        {"window larger than screen", "", 300, 200, 400, 300, {-101, -101}},
        {"huge stored value", "Left=2147483647\n", 800, 600, 400, 200, {399, 200}},
    };
    for (const auto& c : cases) {
        TempDir dir;
        writeText(dir.file("g.INI"), std::string("[MainForm]\n") + c.stored);
        const IniFile ini(dir.file("g.INI"));
        EXPECT_EQ(RestorePlacement(ini, PlacementSection("TMainForm"), c.screenW, c.screenH, c.winW, c.winH),
                  c.expected)
            << c.what;
    }
}

TEST(Placement, SavedPositionComesBack)
{
    TempDir dir;
    IniFile ini(dir.file("g.INI"));
    SavePlacement(ini, "BitmapInfoForm", {33, 44});
    // A second IniFile reads from the disk, so SavePlacement must already have written the file.
    const IniFile reread(dir.file("g.INI"));
    EXPECT_EQ(RestorePlacement(reread, "BitmapInfoForm", 1024, 768, 456, 220), (WindowPos{33, 44}));
    EXPECT_EQ(PlacementSection("TBitmapInfoForm"), "BitmapInfoForm");
}

TEST(Placement, TheTitleBarIsPulledBackWithinTheUnionOfScreens)
{
    const std::vector<WindowRect> one{{0, 0, 1024, 768}};
    // A second monitor left of the primary, shorter than it.
    const std::vector<WindowRect> two{{0, 0, 1024, 768}, {-1280, 0, 1280, 600}};
    const struct {
        const char* what;
        WindowPos stored;
        std::vector<WindowRect> screens;
        WindowPos opens;
    } cases[] = {
        {"on the screen", {100, 120}, one, {100, 120}},
        {"a Left of -50 keeps its grip", {-50, 10}, one, {-50, 10}},
        {"Wayland's -3,-30: the title bar above the screen", {-3, -30}, one, {-3, 0}},
        {"Wayland's 0,0", {0, 0}, one, {0, 0}},
        {"all but a sliver off the left edge", {-400, 50}, one, {48 - 420, 50}},
        {"wholly left of a single screen", {-2000, -500}, one, {48 - 420, 0}},
        {"below every screen", {100, 5000}, one, {100, 768 - 24}},
        {"on the monitor to the left", {-900, 100}, two, {-900, 100}},
        {"left monitor, below its bottom but beside the taller primary", {-1000, 650}, two, {-1000, 600 - 24}},
        {"across both, held by the primary", {-200, 700}, two, {-200, 700}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(KeepTitleBarReachable(c.stored, 420, 24, c.screens), c.opens) << c.what;
    // Before the window manager frames it the title bar's height is not
    // known: the frame's top edge itself must be on a screen.
    EXPECT_EQ(KeepTitleBarReachable({-3, -30}, 420, 0, one), (WindowPos{-3, 0}));
    EXPECT_EQ(KeepTitleBarReachable({10, 767}, 420, 0, one), (WindowPos{10, 767}));
    // A window narrower than the grip must be wholly on the screen's width.
    EXPECT_EQ(KeepTitleBarReachable({-10, 0}, 30, 24, one), (WindowPos{0, 0}));
    // No screen known: nothing to pull back into.
    EXPECT_EQ(KeepTitleBarReachable({-3, -30}, 420, 24, {}), (WindowPos{-3, -30}));
}

TEST(Placement, TheHelpWindowsSizeAloneIsStoredWhereItsPlaceIsUnknown)
{
    TempDir dir;
    IniFile ini(dir.file("g.INI"));
    SaveWindowRect(ini, "HelpWindow", {10, 20, 500, 400});
    SaveWindowRect(ini, "HelpWindow", {0, 0, 640, 480}, false);
    const IniFile back(dir.file("g.INI"));
    EXPECT_EQ(back.readInteger("HelpWindow", "Left", -1), 10);
    EXPECT_EQ(back.readInteger("HelpWindow", "Top", -1), 20);
    EXPECT_EQ(back.readInteger("HelpWindow", "Width", -1), 640);
    EXPECT_EQ(back.readInteger("HelpWindow", "Height", -1), 480);
}

}  // namespace
}  // namespace glimmerly
