// SPDX-License-Identifier: GPL-3.0-or-later
// Shape names as the command line takes them, and the ranges the renderers
// take.
#include "generator/gen_settings.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace glimmerly {

std::optional<int> ShapeByName(std::string_view name)
{
    const auto sameLetters = [](std::string_view a, std::string_view b) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
            return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
        });
    };
    for (int i = 0; i < kShapeCount; ++i)
        if (sameLetters(kShapeNames[static_cast<std::size_t>(i)], name))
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
