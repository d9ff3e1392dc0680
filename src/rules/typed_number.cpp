// SPDX-License-Identifier: GPL-3.0-or-later
#include "rules/typed_number.h"

namespace glimmerly {

// Accepts both bounds themselves; a missing number and one out of range get the same text, which
// states the range.
std::optional<std::string> TypedNumberRefusal(const std::string& caption, std::optional<int> typed, int min, int max)
{
    if (typed && *typed >= min && *typed <= max)
        return std::nullopt;
    return caption + " must be a whole number from " + std::to_string(min) + " to " + std::to_string(max);
}

}  // namespace glimmerly
