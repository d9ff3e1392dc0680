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
    if (const auto refused = TileChopRefusal(slot))
        return Refuse(*refused);
    ResizeBitmap(slot, parsed.positional[1]);
    return kExitOk;
}

}  // namespace glimmerly::cli
