// SPDX-License-Identifier: GPL-3.0-or-later
// glimmerly-cli tile SRC OUT: the Tile/Chop button without its dialog.
#include "cli/commands.h"
#include "cli/slot_args.h"
#include "logo/tile_chop.h"

namespace glimmerly::cli {

int RunTile(const std::vector<std::string>& args) { return RunSlotCommand(args, TileChopRefusal, TileChopBitmap); }

}  // namespace glimmerly::cli
