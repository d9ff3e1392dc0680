// SPDX-License-Identifier: GPL-3.0-or-later
// glimmerly-cli animate LOGO OUT: the logo's whole cycle as an animated GIF,
// for showing it where no Windows 95 start-up screen is at hand.
#include <iostream>

#include "cli/cli_common.h"
#include "cli/commands.h"
#include "cli/preview_args.h"
#include "cli/slot_args.h"
#include "preview/gif_export.h"
#include "slots/extension_rule.h"

namespace glimmerly::cli {

int RunAnimate(const std::vector<std::string>& args)
{
    const ParsedArgs parsed = ParseArgs(args, {"shape"}, {});
    if (parsed.positional.size() != 2)
        throw UsageError("expects LOGO and OUT");
    const std::string& out = parsed.positional[1];
    if (const auto refused = ExtensionRefusal(out, ".GIF"))
        return Refuse(*refused);
    const auto picture = ReadLogoPicture(parsed.positional[0], ShapeOption(parsed));
    if (!picture)
        return kExitRefused;
    WriteAnimationGif(*picture, out);
    std::cout << picture->cycleLength() << " frames\n";
    return kExitOk;
}

}  // namespace glimmerly::cli
