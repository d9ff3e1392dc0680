// SPDX-License-Identifier: GPL-3.0-or-later
// Splitting "/"-separated paths into folder, name and extension. The
// extension is the part from the last "." of the last name; a name without
// such a "." has none.
#pragma once

#include <string>

namespace glimmerly {

// The folder part of `path`: "." for a bare name, "/" for a name in the root.
std::string FolderOf(const std::string& path);
// The name after the last "/".
std::string BaseNameOf(const std::string& path);

// Where the extension's "." stands in `path`, or std::string::npos.
std::size_t ExtensionDot(const std::string& path);
// The extension with its dot (".bmp"), or "" when the last name has none.
std::string ExtensionOf(const std::string& path);
// The extension in capitals (".BMP"), as the extension checks compare it.
std::string UpperExtension(const std::string& path);
// `path` without its extension.
std::string WithoutExtension(const std::string& path);

}  // namespace glimmerly
