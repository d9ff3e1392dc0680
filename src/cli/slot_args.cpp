// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/slot_args.h"

#include "cli/cli_common.h"

namespace glimmerly::cli {

bool ReadInput(const std::string& path, TBitmapStuff& slot)
{
    // Filled in by ReadBitmap and used only to word the refusal; it does not change the result.
    bool importable = false;
    if (const auto refused = ReadBitmap(path, slot, &importable)) {
        Refuse(BitmapRefusalText(*refused, importable));
        return false;
    }
    return true;
}

std::optional<int> ReadSourceForOutput(const ParsedArgs& parsed, const std::string& extension, TBitmapStuff& slot)
{
    if (parsed.positional.size() != 2)
        throw UsageError("expects SRC and OUT");
    // OUT is judged before SRC is read, so a wrong extension is reported without opening the
    // input.
    if (const auto refused = ExtensionRefusal(parsed.positional[1], extension))
        return Refuse(*refused);
    // ReadInput has already printed the reason, so only the exit code is returned.
    if (!ReadInput(parsed.positional[0], slot))
        return kExitRefused;
    return std::nullopt;
}

// With RunTile's pair, TileChopRefusal judges the slot just read, and TileChopBitmap writes OUT
// only if it had no objection.
int RunSlotCommand(const std::vector<std::string>& args, SlotRefusal refusal, SlotWriter write)
{
    const ParsedArgs parsed = ParseArgs(args, {}, {});
    TBitmapStuff slot;
    if (const auto stop = ReadSourceForOutput(parsed, ".BMP", slot))
        return *stop;
    if (const auto refused = refusal(slot))
        return Refuse(*refused);
    write(slot, parsed.positional[1]);
    return kExitOk;
}

}  // namespace glimmerly::cli
