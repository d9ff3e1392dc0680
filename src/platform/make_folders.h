// SPDX-License-Identifier: GPL-3.0-or-later
// Creating a folder and the folders above it, for a writer whose file's
// folder may not exist yet.
#pragma once

#include <string>

namespace glimmerly {

// Creates `path` and any missing folder above it; true when the folder
// exists afterwards. A failure is not reported otherwise: the write that
// needed the folder reports its own.
bool MakeFolders(const std::string& path);

}  // namespace glimmerly
