// SPDX-License-Identifier: GPL-3.0-or-later
// glimmerly-cli reduce SRC OUT --colors N [--foreground]: the static page's
// Fewer Colors button, N being the number in its colour box.
#include "cli/cli_common.h"
#include "cli/commands.h"
#include "cli/slot_args.h"
#include "reduce/reduce_colors.h"

namespace glimmerly::cli {

int RunReduce(const std::vector<std::string>& args)
{
    const ParsedArgs parsed = ParseArgs(args, {"colors"}, {"foreground"});
    if (parsed.positional.size() != 2)
        throw UsageError("expects SRC and OUT");
    const std::string* colorsText = parsed.value("colors");
    if (colorsText == nullptr)
        throw UsageError("needs --colors N");
    const long long colors =
        IntegerIn(*colorsText, "--colors", 2, 256, "the number of colors must be 2 to 256, not " + *colorsText);
    TBitmapStuff slot;
    if (const auto stop = ReadSourceForOutput(parsed, ".BMP", slot))
        return *stop;
    if (const auto refused = ReduceColorsRefusal(slot))
        return Refuse(*refused);
    CountColors(slot);
    ReduceColors(slot, parsed.positional[1], static_cast<int>(colors), parsed.has("foreground"));
    return kExitOk;
}

}  // namespace glimmerly::cli
