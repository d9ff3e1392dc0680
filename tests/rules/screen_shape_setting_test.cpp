// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "fixtures/bmp_builder.h"
#include "rules/screen_shape_setting.h"

namespace glimmerly {
namespace {

// What the file holds, and the shape the window starts with.
TEST(ScreenShapeSetting, OnlyAStored4By3GivesThe4By3Shape)
{
    // The section and key ignore case and spaces around the equals sign. A missing or unknown
    // value such as 16:9 falls back to the wide shape.
    const struct {
        const char* file;
        ScreenShape shape;
    } cases[] = {
        {"", ScreenShape::Wide640x400},
        {"[Settings]\nScreenShape=4:3\n", ScreenShape::Monitor4x3},
        {"[settings]\nscreenshape = 4:3\n", ScreenShape::Monitor4x3},
        {"[Settings]\nScreenShape=640x400\n", ScreenShape::Wide640x400},
        {"[Settings]\nScreenShape=16:9\n", ScreenShape::Wide640x400},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        test::TempDir dir;
        const std::string path = dir.file("glimmerly.INI");
        // The length leaves out the closing zero, so the first case writes an empty file.
        test::WriteBytes(path, std::vector<std::uint8_t>(c.file, c.file + std::char_traits<char>::length(c.file)));
        EXPECT_EQ(ReadScreenShape(IniFile(path)), c.shape);
    }
}

TEST(ScreenShapeSetting, AWrittenShapeIsReadBackAfterARestart)
{
    test::TempDir dir;
    const std::string path = dir.file("glimmerly.INI");
    // The order matters: the wide shape is also the default, so writing it second proves that it
    // replaces a stored 4:3.
    for (const ScreenShape shape : {ScreenShape::Monitor4x3, ScreenShape::Wide640x400}) {
        IniFile ini(path);
        WriteScreenShape(ini, shape);
        // A new IniFile stands in for the restart and sees only what reached the disk.
        EXPECT_EQ(ReadScreenShape(IniFile(path)), shape);
    }
}

}  // namespace
}  // namespace glimmerly
