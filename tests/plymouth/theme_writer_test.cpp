// SPDX-License-Identifier: GPL-3.0-or-later
// The theme's files: its names, the band of rows that moves, the multiples
// the memory bound lets through, and a folder that appears whole or not at all.
#include <gtest/gtest.h>

#include "plymouth/theme_name.h"

namespace glimmerly {
namespace {

TEST(ThemeNameTest, OnlyNamesThatCanReachTheThemeChooserSafely)
{
    struct Case {
        const char* name;
        bool accepted;
    };
    const Case cases[] = {
        {"win95", true},
        {"my-logo-2", true},
        {"", false},
        {"-r", false},  // the chooser's --reset
        {"logo-", false},
        {"default", false},
        {"Logo", false},
        {"a/b", false},
        {"a b", false},
        {"a&b", false},  // sed's replacement
        {"a\\1", false},
        {"\xc3\xa9t\xc3\xa9", false},
        {"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", true},  // 64
        {"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(!ThemeNameProblem(c.name).has_value(), c.accepted) << c.name;
}

TEST(ThemeNameTest, ProposedFromTheLogosFileName)
{
    const std::pair<const char*, const char*> cases[] = {
        {"/home/u/LOGO.SYS", "logo"},
        {"My Logo (2).sys", "my-logo-2"},
        {"--x--.sys", "x"},
        {"\xc3\xa9t\xc3\xa9.sys", "t"},
        {"....sys", "glimmerly-logo"},
        {"default.sys", "glimmerly-logo"},
        {"/tmp/win_95-boot.SYS", "win-95-boot"},
    };
    for (const auto& [path, expected] : cases) {
        EXPECT_EQ(ThemeNameFor(path), expected) << path;
        EXPECT_FALSE(ThemeNameProblem(ThemeNameFor(path))) << path;
    }
}

}  // namespace
}  // namespace glimmerly
