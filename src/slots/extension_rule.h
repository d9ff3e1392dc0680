// SPDX-License-Identifier: GPL-3.0-or-later
// The extension rule of every file the program writes or loads by name:
// a bitmap ends in .BMP, a logo in .SYS, an export in .GIF or .PNG.
#pragma once

#include <optional>
#include <string>

namespace glimmerly {

// "Extension must be .BMP" (or .SYS, .GIF, .PNG) unless `path` ends in
// `extension` ("BMP" or ".BMP"), compared without regard to case; nothing
// when the name is fine. A name without an extension is refused: a name
// typed without one is given the default extension before it is asked about.
std::optional<std::string> ExtensionRefusal(const std::string& path, const std::string& extension);

}  // namespace glimmerly
