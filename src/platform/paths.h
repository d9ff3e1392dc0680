// Splitting "/"-separated paths into folder and name.
#pragma once

#include <string>

namespace glimmerly {

// The folder part of `path`: "." for a bare name, "/" for a name in the root.
std::string FolderOf(const std::string& path);
// The name after the last "/".
std::string BaseNameOf(const std::string& path);

}  // namespace glimmerly
