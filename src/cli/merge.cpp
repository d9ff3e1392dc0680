// SPDX-License-Identifier: GPL-3.0-or-later
// glimmerly-cli merge ANIM OUT [--static STATIC] [--front anim|static]: the
// Create button; refused whenever the button would be disabled.
#include <iostream>

#include "cli/cli_common.h"
#include "cli/commands.h"
#include "cli/slot_args.h"
#include "logo/make_logo.h"
#include "slots/same_file.h"

namespace glimmerly::cli {

int RunMerge(const std::vector<std::string>& args)
{
    const ParsedArgs parsed = ParseArgs(args, {"static", "front"}, {});
    if (parsed.positional.size() != 2)
        throw UsageError("expects ANIM and OUT");
    const std::string& animPath = parsed.positional[0];
    const std::string& out = parsed.positional[1];
    bool animFront = true;
    if (const std::string* front = parsed.value("front")) {
        if (*front != "anim" && *front != "static")
            throw UsageError("--front must be anim or static, not \"" + *front + "\"");
        animFront = *front == "anim";
    }
    if (const auto refused = ExtensionRefusal(out, ".SYS"))
        return Refuse(*refused);

    // Each bitmap is judged as soon as it is read, its size before its
    // colours are counted, as the pages judge them when they are chosen.
    TBitmapStuff anim;
    TBitmapStuff stat;
    if (!ReadInput(animPath, anim))
        return kExitRefused;
    if (const auto refused = MakeLogoSizeRefusal(anim, stat))
        return Refuse(*refused);
    if (const std::string* statPath = parsed.value("static")) {
        if (const auto refused = SameFileRefusal(*statPath, animPath))
            return Refuse(*refused);
        if (!ReadInput(*statPath, stat))
            return kExitRefused;
        if (const auto refused = MakeLogoSizeRefusal(anim, stat))
            return Refuse(*refused);
        CountColors(stat);
    }
    CountColors(anim);
    if (const auto refused = MakeLogoRefusal(anim, stat))
        return Refuse(*refused);

    TBitmapStuff logo;
    const MakeLogoResult result = MakeLogo(anim, stat, animFront, out, logo);
    if (result.notice)
        std::cerr << "glimmerly-cli: " << *result.notice << "\n";
    std::cout << UsesColorsText(result.colorsPresent) << "\n";
    return kExitOk;
}

}  // namespace glimmerly::cli
