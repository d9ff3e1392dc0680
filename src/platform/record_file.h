// SPDX-License-Identifier: GPL-3.0-or-later
// A small record file rewritten whole, so a reader finds either the old
// text or the new one, never half of either: written beside it as
// NAME.new (mode 0600) and renamed over it.
#pragma once

#include <string>

namespace glimmerly {

// Throws IoError about `path`.
void ReplaceRecordFile(const std::string& path, const std::string& text);

}  // namespace glimmerly
