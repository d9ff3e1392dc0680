// SPDX-License-Identifier: GPL-3.0-or-later
// Questions about files that are answered without reading them: whether a
// name exists, whether this process may write it, and whether two names
// lead to one file.
#pragma once

#include <string>

namespace glimmerly {

// True when `path` names an existing file or folder.
bool FileExists(const std::string& path);
// True when `path` exists and this process may write it.
bool FileWritable(const std::string& path);

// True when both names can be opened for reading and have the same device
// and inode (any path form, symbolic or hard link). A name that cannot be
// opened makes the answer false.
bool SameFileIdentity(const std::string& a, const std::string& b);

}  // namespace glimmerly
