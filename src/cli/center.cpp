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
    if (parsed.positional.size() != 2)
        throw UsageError("expects SRC and OUT");
    const std::string& source = parsed.positional[0];
    const std::string& out = parsed.positional[1];
    if (const std::string problem = ExtensionProblem(out, ".BMP"); !problem.empty())
        return Refuse(problem);

    TBitmapStuff slot;
    if (!ReadInput(source, slot))
        return kExitRefused;
    if (slot.Status >= stFullSize)
        return Refuse(source + " is 320x400 already; only smaller bitmaps can be centered");
    if (!CanCenter(slot))
        return Refuse(source + " is " + SizeText(slot) +
                      "; only bitmaps narrower than 640 and lower than 400 pixels can be centered "
                      "(tile or chop it instead)");
    CenterBitmap(slot, out);
    return kExitOk;
}

}  // namespace glimmerly::cli
