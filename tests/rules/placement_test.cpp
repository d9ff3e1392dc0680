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
    const IniFile reread(dir.file("g.INI"));
    EXPECT_EQ(RestorePlacement(reread, "BitmapInfoForm", 1024, 768, 456, 220), (WindowPos{33, 44}));
    EXPECT_EQ(PlacementSection("TBitmapInfoForm"), "BitmapInfoForm");
}

}  // namespace
}  // namespace glimmerly
