// SPDX-License-Identifier: GPL-3.0-or-later
// What the file-writing subcommands share: the output's extension rule and
// reading an input into a slot.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "cli/cli_common.h"

#include "slots/bitmap_stuff.h"
#include "slots/extension_rule.h"

namespace glimmerly::cli {

// Reads `path` into `slot`; false (after printing the reader's message)
// when the file is refused.
bool ReadInput(const std::string& path, TBitmapStuff& slot);

// The SRC and OUT of a command that writes a bitmap: both named, OUT ending
// in `extension`, SRC read into `slot`. Returns the exit code to end with
// when one of them is refused, or nothing to go on.
std::optional<int> ReadSourceForOutput(const ParsedArgs& parsed, const std::string& extension, TBitmapStuff& slot);

// A command SRC OUT that runs a slot's file operation: SRC read, refused
// with the operation's refusal, else `write` into OUT (.BMP).
using SlotRefusal = std::optional<std::string> (*)(const TBitmapStuff& slot);
using SlotWriter = void (*)(TBitmapStuff& slot, const std::string& target);
int RunSlotCommand(const std::vector<std::string>& args, SlotRefusal refusal, SlotWriter write);

}  // namespace glimmerly::cli
