// SPDX-License-Identifier: GPL-3.0-or-later
// What animate and frame share: the logo read as the preview reads it,
// refused with the preview's own messages.
#pragma once

#include <optional>
#include <string>

#include "preview/logo_picture.h"

namespace glimmerly::cli {

// The picture of the logo `path`, or nothing after printing why it was refused.
std::optional<LogoPicture> ReadLogoPicture(const std::string& path);

}  // namespace glimmerly::cli
