// SPDX-License-Identifier: GPL-3.0-or-later
// glimmerly-cli center SRC OUT: the Center button without its dialog; it
// refuses the bitmaps for which the button is disabled.
#include "cli/commands.h"
#include "cli/slot_args.h"
#include "logo/center.h"

namespace glimmerly::cli {

int RunCenter(const std::vector<std::string>& args) { return RunSlotCommand(args, CenterRefusal, CenterBitmap); }

}  // namespace glimmerly::cli
