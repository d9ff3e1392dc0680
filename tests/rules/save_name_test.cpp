// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "rules/save_name.h"

namespace glimmerly {
namespace {

// Checks that a proposed save name is built from the source path: the folder stays, the extension
// goes, and the operation adds its own ending or, for Create, replaces the whole file name.
TEST(ProposedSaveName, SaysWhatTheOperationMadeBesideTheSource)
{
    // The color count matters only to FewerColors, where 56 gives _56; the others pass 0. A bare
    // source name gives a bare result, and an empty source gives no proposal.
    const struct {
        SaveNameFor operation;
        const char* source;
        int colors;
        const char* proposed;
    } cases[] = {
        {SaveNameFor::TileChop, "/pics/photo.bmp", 0, "/pics/photo_320x400.BMP"},
        {SaveNameFor::Center, "/pics/small.BMP", 0, "/pics/small_centered.BMP"},
        {SaveNameFor::FewerColors, "/pics/still.bmp", 56, "/pics/still_56.BMP"},
        {SaveNameFor::Create, "/pics/anim.bmp", 0, "/pics/LOGO.SYS"},
        {SaveNameFor::ExportGif, "/win/LOGO.SYS", 0, "/win/LOGO.GIF"},
        // Only the last extension goes; a dot in a folder is no extension.
        {SaveNameFor::TileChop, "/my.pics/photo.v2.bmp", 0, "/my.pics/photo.v2_320x400.BMP"},
        {SaveNameFor::TileChop, "/my.pics/photo", 0, "/my.pics/photo_320x400.BMP"},
        {SaveNameFor::FewerColors, "/still.bmp", 2, "/still_2.BMP"},
        {SaveNameFor::Create, "anim.bmp", 0, "LOGO.SYS"},
        {SaveNameFor::ExportGif, "", 0, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ProposedSaveName(c.operation, c.source, c.colors), c.proposed) << c.source;
}

}  // namespace
}  // namespace glimmerly
