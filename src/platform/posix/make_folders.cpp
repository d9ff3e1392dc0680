// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/make_folders.h"

#include <filesystem>

namespace glimmerly {

// Creates a folder with its missing parents; success means that a folder is there afterwards, so
// an existing one counts.
bool MakeFolders(const std::string& path)
{
    std::error_code ec;
    std::filesystem::create_directories(path, ec);
    return std::filesystem::is_directory(path, ec);
}

}  // namespace glimmerly
