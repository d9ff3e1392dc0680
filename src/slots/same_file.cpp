// SPDX-License-Identifier: GPL-3.0-or-later
#include "slots/same_file.h"

#include "platform/file_status.h"

namespace glimmerly {

bool SameFile(const std::string& a, const std::string& b) { return SameFileIdentity(a, b); }

}  // namespace glimmerly
