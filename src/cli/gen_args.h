// SPDX-License-Identifier: GPL-3.0-or-later
// The generator's options as generate and classic both read them.
#pragma once

#include "cli/cli_common.h"
#include "generator/gen_settings.h"

namespace glimmerly::cli {

// --direction, --gradient, --colors, --width and --color1/2/3 into
// `settings` (what is not given keeps its value); a wrong value is a
// UsageError naming the option and its range.
void ReadGeneratorOptions(const ParsedArgs& parsed, GenSettings& settings);

}  // namespace glimmerly::cli
