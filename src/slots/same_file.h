// SPDX-License-Identifier: GPL-3.0-or-later
// Whether two names lead to one file (any path form, symbolic or hard link).
#pragma once

#include <string>

namespace glimmerly {

// True when both names can be opened for reading and have the same device
// and inode. A name that cannot be opened makes the answer false.
bool SameFile(const std::string& a, const std::string& b);

}  // namespace glimmerly
