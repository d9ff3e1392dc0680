// SPDX-License-Identifier: GPL-3.0-or-later
// The names in a folder, for the rules that look for a file whose name they
// only know up to the case of its letters.
#pragma once

#include <string>
#include <vector>

namespace glimmerly {

// The names of the entries of `folder` (no "." and ".."), in no particular
// order; empty when the folder cannot be read.
std::vector<std::string> FolderEntries(const std::string& folder);

}  // namespace glimmerly
