// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/slot_args.h"

#include "cli/cli_common.h"
#include "platform/paths.h"

namespace glimmerly::cli {

std::string ExtensionProblem(const std::string& path, const std::string& extension)
{
    if (UpperExtension(path) == extension)
        return {};
    return "Extension must be " + extension;
}

bool ReadInput(const std::string& path, TBitmapStuff& slot)
{
    if (const auto refused = ReadBitmap(path, slot)) {
        Refuse(*refused);
        return false;
    }
    return true;
}

std::optional<int> ReadSourceForOutput(const ParsedArgs& parsed, const std::string& extension, TBitmapStuff& slot)
{
    if (parsed.positional.size() != 2)
        throw UsageError("expects SRC and OUT");
    if (const std::string problem = ExtensionProblem(parsed.positional[1], extension); !problem.empty())
        return Refuse(problem);
    if (!ReadInput(parsed.positional[0], slot))
        return kExitRefused;
    return std::nullopt;
}

std::string SizeText(const TBitmapStuff& slot)
{
    std::string text = std::to_string(slot.InfoHeader.biWidth) + "x" + std::to_string(slot.InfoHeader.biHeight);
    // A 320x400 bitmap can still need resizing: say why.
    if (slot.InfoHeader.biPlanes != 1)
        text += " with " + std::to_string(slot.InfoHeader.biPlanes) + " planes";
    return text;
}

}  // namespace glimmerly::cli
