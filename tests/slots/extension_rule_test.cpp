// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "slots/bitmap_stuff.h"
#include "slots/extension_rule.h"

namespace glimmerly {
namespace {

// The wanted extension may come with or without its dot and in any case, and the message shows it
// in capitals with one dot. Only the last dot of the file name counts: /d.bmp/out has no
// extension, and out.bmp.sys ends in .sys.
TEST(ExtensionRefusal, TakesOnlyTheWantedExtensionInAnyCase)
{
    const struct {
        std::string path, extension;
        const char* refusal;  // nullptr: taken
    } cases[] = {
        {"/d/out.bmp", ".BMP", nullptr},
        {"/d/out.Bmp", "BMP", nullptr},
        {"/d/logo.sYs", "SYS", nullptr},
        {"/d/out.png", ".BMP", "Extension must be .BMP"},
        {"/d/out", ".BMP", "Extension must be .BMP"},
        {"/d/out.", "BMP", "Extension must be .BMP"},
        {"/d.bmp/out", ".BMP", "Extension must be .BMP"},
        {"/d/out.bmp.sys", ".BMP", "Extension must be .BMP"},
        {"/d/logo.bmp", "SYS", "Extension must be .SYS"},
        {"/d/a.png", "gif", "Extension must be .GIF"},
        {"/d/a.gif", ".PNG", "Extension must be .PNG"},
    };
    for (const auto& c : cases) {
        const std::optional<std::string> refused = ExtensionRefusal(c.path, c.extension);
        // The "(taken)" text stands for no refusal on both sides, so a null pointer is never
        // compared as a string.
        EXPECT_EQ(refused.value_or("(taken)"), c.refusal ? c.refusal : "(taken)") << c.path << " " << c.extension;
    }
}

// The planes are mentioned only when there is more than the usual one, so 640x480 stands alone
// until biPlanes becomes 2.
TEST(SlotTexts, SizeAndColours)
{
    TBitmapStuff slot;
    slot.InfoHeader.biWidth = 640;
    slot.InfoHeader.biHeight = 480;
    slot.InfoHeader.biPlanes = 1;
    EXPECT_EQ(SizeText(slot), "640x480");
    slot.InfoHeader.biPlanes = 2;
    EXPECT_EQ(SizeText(slot), "640x480 with 2 planes");
    EXPECT_EQ(UsesColorsText(255), "Uses 255 colors");
}

}  // namespace
}  // namespace glimmerly
