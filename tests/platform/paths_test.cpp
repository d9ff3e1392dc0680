// SPDX-License-Identifier: GPL-3.0-or-later
// Folder, name and extension of a path: the extension belongs to the last
// name only, and a name without a "." has none.
#include <gtest/gtest.h>

#include "platform/paths.h"

namespace glimmerly {
namespace {

TEST(Paths, ExtensionOfTheLastNameOnly)
{
    struct Case {
        const char* path;
        const char* extension;
        const char* upper;
        const char* without;
    };
    const Case cases[] = {
        {"/a.b/logo.sys", ".sys", ".SYS", "/a.b/logo"}, {"/a.b/logo", "", "", "/a.b/logo"},
        {"logo.tar.bmp", ".bmp", ".BMP", "logo.tar"},   {"/d/name.", ".", ".", "/d/name"},
        {".hidden", ".hidden", ".HIDDEN", ""},          {"plain", "", "", "plain"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(ExtensionOf(c.path), c.extension);
        EXPECT_EQ(UpperExtension(c.path), c.upper);
        EXPECT_EQ(WithoutExtension(c.path), c.without);
    }
}

TEST(Paths, FolderAndName)
{
    EXPECT_EQ(FolderOf("/x/y/logo.sys"), "/x/y");
    EXPECT_EQ(FolderOf("/logo.sys"), "/");
    EXPECT_EQ(FolderOf("logo.sys"), ".");
    EXPECT_EQ(BaseNameOf("/x/y/logo.sys"), "logo.sys");
    EXPECT_EQ(BaseNameOf("logo.sys"), "logo.sys");
}

}  // namespace
}  // namespace glimmerly
