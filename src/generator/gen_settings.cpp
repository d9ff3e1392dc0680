// SPDX-License-Identifier: GPL-3.0-or-later
// Shape names as the command line takes them.
#include "generator/gen_settings.h"

#include "platform/text.h"

namespace glimmerly {

std::optional<int> ShapeByName(std::string_view name)
{
    for (int i = 0; i < kShapeCount; ++i)
        if (SameTextIgnoringCase(std::string(kShapeNames[static_cast<std::size_t>(i)]), std::string(name)))
            return i;
    return std::nullopt;
}

}  // namespace glimmerly
