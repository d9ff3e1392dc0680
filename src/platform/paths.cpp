// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/paths.h"

#include <algorithm>
#include <cctype>

namespace glimmerly {

std::string FolderOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string BaseNameOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::size_t ExtensionDot(const std::string& path)
{
    const auto slash = path.rfind('/');
    const auto dot = path.rfind('.');
    // A dot before the last slash belongs to a folder: in "a.b/c" the dot is at 1 and the slash at
    // 3, so there is no extension. A leading dot counts, so ".bmp" is all extension.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return std::string::npos;
    return dot;
}

std::string ExtensionOf(const std::string& path)
{
    const auto dot = ExtensionDot(path);
    return dot == std::string::npos ? std::string() : path.substr(dot);
}

std::string UpperExtension(const std::string& path)
{
    std::string ext = ExtensionOf(path);
    // std::toupper is undefined for negative values other than EOF, hence the unsigned char
    // parameter.
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return ext;
}

std::string WithoutExtension(const std::string& path)
{
    // npos is the largest size_t, so without an extension std::min picks the full length.
    return path.substr(0, std::min(ExtensionDot(path), path.size()));
}

}  // namespace glimmerly
