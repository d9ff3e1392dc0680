// SPDX-License-Identifier: GPL-3.0-or-later
// Shape names as the command line takes them, and the ranges the renderers
// take.
#include "generator/gen_settings.h"

#include <stdexcept>

#include "platform/text.h"

namespace glimmerly {

std::optional<int> ShapeByName(std::string_view name)
{
    for (int i = 0; i < kShapeCount; ++i)
        if (SameTextIgnoringCase(std::string(kShapeNames[static_cast<std::size_t>(i)]), std::string(name)))
            return i;
    return std::nullopt;
}

void RequireRenderable(const GenSettings& settings)
{
    if (!ColorsInRange(settings.colors))
        throw std::invalid_argument("the number of colours must be 4 to 64 in steps of 4");
    if (!WidthInRange(settings.width))
        throw std::invalid_argument("the band width must be 1 to 8");
}

}  // namespace glimmerly
