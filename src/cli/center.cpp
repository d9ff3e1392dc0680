// SPDX-License-Identifier: GPL-3.0-or-later
// glimmerly-cli center SRC OUT: the Center button without its dialog; it
// refuses the bitmaps for which the button is disabled.
#include "cli/cli_common.h"
#include "cli/commands.h"
#include "cli/slot_args.h"
#include "logo/center.h"

namespace glimmerly::cli {

int RunCenter(const std::vector<std::string>& args)
{
    const ParsedArgs parsed = ParseArgs(args, {}, {});
    TBitmapStuff slot;
    if (const auto stop = ReadSourceForOutput(parsed, ".BMP", slot))
        return *stop;
    if (const auto refused = CenterRefusal(slot))
        return Refuse(*refused);
    CenterBitmap(slot, parsed.positional[1]);
    return kExitOk;
}

}  // namespace glimmerly::cli
