// SPDX-License-Identifier: GPL-3.0-or-later
// glimmerly-cli frame LOGO T OUT: the logo as the preview shows it T ticks
// after it started, as an 8-bit palette PNG.
#include "cli/cli_common.h"
#include "cli/commands.h"
#include "cli/preview_args.h"
#include "cli/slot_args.h"
#include "preview/png_frame.h"

namespace glimmerly::cli {

int RunFrame(const std::vector<std::string>& args)
{
    const ParsedArgs parsed = ParseArgs(args, {}, {});
    if (parsed.positional.size() != 3)
        throw UsageError("expects LOGO, T and OUT");
    const long long tick = ParseInteger(parsed.positional[1], "T");
    if (tick < 0)
        throw UsageError("T must be 0 or more, not " + parsed.positional[1]);
    const std::string& out = parsed.positional[2];
    if (const std::string problem = ExtensionProblem(out, ".PNG"); !problem.empty())
        return Refuse(problem);
    const auto picture = ReadLogoPicture(parsed.positional[0]);
    if (!picture)
        return kExitRefused;
    WriteFramePng(*picture, static_cast<std::uint64_t>(tick), out);
    return kExitOk;
}

}  // namespace glimmerly::cli
