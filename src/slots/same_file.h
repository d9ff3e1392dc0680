// SPDX-License-Identifier: GPL-3.0-or-later
// Whether two names lead to one file (any path form, symbolic or hard link).
#pragma once

#include <optional>
#include <string>

namespace glimmerly {

// True when both names can be opened for reading and have the same device
// and inode. A name that cannot be opened makes the answer false.
bool SameFile(const std::string& a, const std::string& b);

// One file cannot be the animation and the static bitmap at once: the
// message that refuses `chosen` for a slot while the other slot holds
// `otherSlotFile`, or nothing when they are different files.
std::optional<std::string> SameFileRefusal(const std::string& chosen, const std::string& otherSlotFile);

}  // namespace glimmerly
