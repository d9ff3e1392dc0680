// SPDX-License-Identifier: GPL-3.0-or-later
// glimmerly-cli tile SRC OUT: the Tile/Chop button without its dialog.
#include "cli/cli_common.h"
#include "cli/commands.h"
#include "cli/slot_args.h"
#include "logo/resize.h"

namespace glimmerly::cli {

int RunTile(const std::vector<std::string>& args)
{
    const ParsedArgs parsed = ParseArgs(args, {}, {});
    TBitmapStuff slot;
    if (const auto stop = ReadSourceForOutput(parsed, ".BMP", slot))
        return *stop;
    // The window's Tile/Chop is offered only while a bitmap must be resized;
    // a 320x400 one would be squeezed to half its width.
    if (slot.Status >= stFullSize)
        return Refuse(parsed.positional[0] + " is 320x400 already; only bitmaps of other sizes can be tiled or chopped");
    ResizeBitmap(slot, parsed.positional[1]);
    return kExitOk;
}

}  // namespace glimmerly::cli
