// Where the running program lives, and where it may keep its own files.
#pragma once

#include <string>

namespace glimmerly {

// Full path of the running executable (/proc/self/exe), or "" if unknown.
std::string ExecutablePath();

// True when a file could be created in `folder` by this process.
bool FolderWritable(const std::string& folder);
// True when `path` exists and this process may write it.
bool FileWritable(const std::string& path);

}  // namespace glimmerly
