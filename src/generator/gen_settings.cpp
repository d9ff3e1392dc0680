// SPDX-License-Identifier: GPL-3.0-or-later
// Shape names as the command line takes them, and the ranges the renderers
// take.
#include "generator/gen_settings.h"

#include <stdexcept>
#include <string>

#include "platform/text.h"

namespace glimmerly {

// Maps a shape name to its item number, and rejects settings the renderers cannot take with
// messages built from the same constants the checks read. The index found doubles as a GenShape
// value, since that enum follows the order of kShapeNames.
std::optional<int> ShapeByName(std::string_view name)
{
    for (int i = 0; i < kShapeCount; ++i)
        if (SameTextIgnoringCase(std::string(kShapeNames[static_cast<std::size_t>(i)]), std::string(name)))
            return i;
    return std::nullopt;
}

void RequireRenderable(const GenSettings& settings)
{
    // Colours are checked first, so when both values are wrong only the colours are reported.
    if (!ColorsInRange(settings.colors))
        throw std::invalid_argument("the number of colours must be " + ColorsRangeText());
    if (!WidthInRange(settings.width))
        throw std::invalid_argument("the band width must be " + WidthRangeText());
}

std::string ColorsRangeText()
{
    return std::to_string(kMinColors) + " to " + std::to_string(kMaxColors) + " in steps of " +
           std::to_string(kColorsStep);
}

std::string WidthRangeText() { return std::to_string(kMinWidth) + " to " + std::to_string(kMaxWidth); }

}  // namespace glimmerly
