// SPDX-License-Identifier: GPL-3.0-or-later
#include "slots/extension_rule.h"

#include "platform/paths.h"
#include "platform/text.h"

namespace glimmerly {

// Brings the wanted extension to one upper-case form with a leading dot, so "bmp" and ".bmp" both
// become ".BMP", before comparing it with the path's.
std::optional<std::string> ExtensionRefusal(const std::string& path, const std::string& extension)
{
    const std::string wanted = "." + UpperCase(extension.starts_with('.') ? extension.substr(1) : extension);
    if (UpperExtension(path) == wanted)
        return std::nullopt;
    return "Extension must be " + wanted;
}

}  // namespace glimmerly
