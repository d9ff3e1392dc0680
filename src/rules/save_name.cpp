// SPDX-License-Identifier: GPL-3.0-or-later
#include "rules/save_name.h"

#include "platform/paths.h"

namespace glimmerly {

// Builds the file name from the operation and the source's stem, then puts the source's folder
// before it. The colour count enters only the FewerColors name, and Create uses a fixed name
// whatever the stem.
std::string ProposedSaveName(SaveNameFor operation, const std::string& source, int colors)
{
    if (source.empty())
        return {};
    const std::string stem = BaseNameOf(WithoutExtension(source));
    std::string name;
    switch (operation) {
    case SaveNameFor::TileChop:
        name = stem + "_320x400.BMP";
        break;
    case SaveNameFor::Center:
        name = stem + "_centered.BMP";
        break;
    case SaveNameFor::FewerColors:
        name = stem + "_" + std::to_string(colors) + ".BMP";
        break;
    case SaveNameFor::Create:
        name = "LOGO.SYS";
        break;
    case SaveNameFor::ExportGif:
        name = stem + ".GIF";
        break;
    }
    // A bare name stays bare: its folder is the one the program works in.
    const std::string folder = FolderOf(source);
    // When taking the base name changes nothing, the source has no folder part.
    if (BaseNameOf(source) == source)
        return name;
    // A source in the root folder gives /photo.GIF, not //photo.GIF.
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

}  // namespace glimmerly
