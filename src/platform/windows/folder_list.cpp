// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/folder_list.h"

#include <windows.h>

#include "platform/windows/wide_text.h"

namespace glimmerly {

// Collects the bare names of a folder's files and subfolders as UTF-8, in the order Windows
// reports them, unsorted. A search that can't start gives an empty list, just like an empty
// folder.
std::vector<std::string> FolderEntries(const std::string& folder)
{
    std::vector<std::string> names;
    WIN32_FIND_DATAW entry{};
    const HANDLE find = ::FindFirstFileW(windows::Widen(folder + "\\*").c_str(), &entry);
    if (find == INVALID_HANDLE_VALUE)
        return names;
    do {
        const std::wstring name = entry.cFileName;
        if (name != L"." && name != L"..")
            names.push_back(windows::Narrow(name));
    } while (::FindNextFileW(find, &entry));
    ::FindClose(find);
    return names;
}

}  // namespace glimmerly
