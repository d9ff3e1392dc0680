// SPDX-License-Identifier: GPL-3.0-or-later
#include "slots/same_file.h"

#include "platform/file_status.h"

namespace glimmerly {

// Both checks rest on the files' identity, not on how the names are spelled; a refusal is the
// message itself, and nullopt lets `chosen` through.
bool SameFile(const std::string& a, const std::string& b) { return SameFileIdentity(a, b); }

std::optional<std::string> SameFileRefusal(const std::string& chosen, const std::string& otherSlotFile)
{
    if (!SameFile(chosen, otherSlotFile))
        return std::nullopt;
    return "You cannot use the same file for the animation bitmap and the static bitmap";
}

}  // namespace glimmerly
