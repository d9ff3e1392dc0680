// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/make_folders.h"

#include <filesystem>

#include "platform/windows/wide_text.h"

namespace glimmerly {

bool MakeFolders(const std::string& path)
{
    // A path made from a narrow string would be read in the local code page.
    const std::filesystem::path folder(windows::Widen(path));
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    return std::filesystem::is_directory(folder, ec);
}

}  // namespace glimmerly
