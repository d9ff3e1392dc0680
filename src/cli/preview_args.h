// SPDX-License-Identifier: GPL-3.0-or-later
// What animate and frame share: the logo read as the preview reads it,
// refused with the preview's own messages, in the screen shape asked for.
#pragma once

#include <optional>
#include <string>

#include "cli/cli_common.h"
#include "preview/logo_picture.h"

namespace glimmerly::cli {

// The value of --shape: "640x400" (the default) or "4:3"; any other is a
// UsageError. Import's --fit reads its shape here too.
ScreenShape ShapeOption(const ParsedArgs& parsed);

// The picture of the logo `path`, or nothing after printing why it was refused.
std::optional<LogoPicture> ReadLogoPicture(const std::string& path, ScreenShape shape);

}  // namespace glimmerly::cli
