// Shape names as the command line takes them.
#include "generator/gen_settings.h"

#include <algorithm>
#include <cctype>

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

}  // namespace glimmerly
