// glimmerly-cli tile SRC OUT: the Tile/Chop button without its dialog.
#include "cli/cli_common.h"
#include "cli/commands.h"
#include "cli/slot_args.h"
#include "logo/resize.h"

namespace glimmerly::cli {

int RunTile(const std::vector<std::string>& args)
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
    ResizeBitmap(slot, out);
    return kExitOk;
}

}  // namespace glimmerly::cli
