// SPDX-License-Identifier: GPL-3.0-or-later
// glimmerly-cli merge ANIM OUT [--static STATIC] [--front anim|static]: the
// Create button; refused whenever the button would be disabled.
#include <iostream>

#include "cli/cli_common.h"
#include "cli/commands.h"
#include "cli/slot_args.h"
#include "logo/merge.h"
#include "rules/page_decisions.h"
#include "slots/same_file.h"

namespace glimmerly::cli {
namespace {

std::string mustResize(const std::string& path, const TBitmapStuff& slot)
{
    return path + " is " + SizeText(slot) + "; tile, chop or center it to 320x400 first";
}

}  // namespace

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
    if (const std::string problem = ExtensionProblem(out, ".SYS"); !problem.empty())
        return Refuse(problem);

    TBitmapStuff anim;
    TBitmapStuff stat;
    if (!ReadInput(animPath, anim))
        return kExitRefused;
    if (anim.Status < stFullSize)
        return Refuse(mustResize(animPath, anim));
    const std::string* statPath = parsed.value("static");
    if (statPath != nullptr) {
        if (SameFile(*statPath, animPath))
            return Refuse("You cannot use the same file for the animation bitmap and the static bitmap");
        if (!ReadInput(*statPath, stat))
            return kExitRefused;
        if (stat.Status < stFullSize)
            return Refuse(mustResize(*statPath, stat));
        CountColors(stat);
    }
    CountColors(anim);

    const ColorCheckView check = CheckColors(anim, stat);
    if (!check.createEnabled) {
        const int total = anim.ColorsPresent + stat.ColorsPresent;
        if (check.fewerColorsEnabled)
            return Refuse("The two bitmaps use " + std::to_string(total) +
                          " colors together; reduce the static bitmap to " + std::to_string(check.udMax) +
                          " colors first");
        return Refuse("The animation bitmap uses " + std::to_string(anim.ColorsPresent) +
                      " colors; that leaves no room for a static bitmap");
    }

    TBitmapStuff logo;
    const MakeLogoResult result = MakeLogo(anim, stat, animFront, out, logo);
    if (result.notice)
        std::cerr << "glimmerly-cli: " << *result.notice << "\n";
    std::cout << "Uses " << result.colorsPresent << " colors\n";
    return kExitOk;
}

}  // namespace glimmerly::cli
