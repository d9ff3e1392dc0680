// SPDX-License-Identifier: GPL-3.0-or-later
// What a number box takes of what was typed: a whole number within its
// bounds, or the refusal that names the box.
#pragma once

#include <optional>
#include <string>

namespace glimmerly {

// Why `typed` (nothing: the text is no whole number) is not taken by the
// box named `caption` with bounds `min` to `max`; nothing when it is.
std::optional<std::string> TypedNumberRefusal(const std::string& caption, std::optional<int> typed, int min, int max);

}  // namespace glimmerly
