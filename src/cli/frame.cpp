// SPDX-License-Identifier: GPL-3.0-or-later
// glimmerly-cli frame LOGO T OUT: the logo as the preview shows it T ticks
// after it started, as an 8-bit palette PNG.
#include <limits>

#include "cli/cli_common.h"
#include "cli/commands.h"
#include "cli/preview_args.h"
#include "cli/slot_args.h"
#include "preview/png_frame.h"
#include "slots/extension_rule.h"

namespace glimmerly::cli {

int RunFrame(const std::vector<std::string>& args)
{
    const ParsedArgs parsed = ParseArgs(args, {"shape"}, {});
    if (parsed.positional.size() != 3)
        throw UsageError("expects LOGO, T and OUT");
    const std::string& tickText = parsed.positional[1];
    const std::optional<long long> tick = ParseWholeNumber(tickText, "T");
    if (!tick)
        throw UsageError("T must be 0 to " + std::to_string(std::numeric_limits<long long>::max()) + ", not " +
                         tickText);
    if (*tick < 0)
        throw UsageError("T must be 0 or more, not " + tickText);
    const std::string& out = parsed.positional[2];
    if (const auto refused = ExtensionRefusal(out, ".PNG"))
        return Refuse(*refused);
    const auto picture = ReadLogoPicture(parsed.positional[0], ShapeOption(parsed));
    if (!picture)
        return kExitRefused;
    WriteFramePng(*picture, static_cast<std::uint64_t>(*tick), out);
    return kExitOk;
}

}  // namespace glimmerly::cli
