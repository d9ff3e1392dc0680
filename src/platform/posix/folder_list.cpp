// SPDX-License-Identifier: GPL-3.0-or-later
// Listing a folder with opendir/readdir.
#include "platform/folder_list.h"

#include <dirent.h>

#include <cstring>

namespace glimmerly {

// Collects the bare names in a folder, in the order readdir gives them, without the entries for
// the folder itself and its parent. A folder that cannot be opened looks the same as an empty one.
std::vector<std::string> FolderEntries(const std::string& folder)
{
    std::vector<std::string> names;
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr)
        return names;
    while (const dirent* entry = ::readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            names.emplace_back(entry->d_name);
    }
    ::closedir(dir);
    return names;
}

}  // namespace glimmerly
