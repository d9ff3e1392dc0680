// SPDX-License-Identifier: GPL-3.0-or-later
#include "slots/screen_shape.h"

namespace glimmerly {

// Any shape but Monitor4x3 comes out as "640x400", so a new enumerator needs its own branch here.
std::string_view ScreenShapeName(ScreenShape shape) { return shape == ScreenShape::Monitor4x3 ? "4:3" : "640x400"; }

std::optional<ScreenShape> ScreenShapeNamed(std::string_view name)
{
    if (name == "640x400")
        return ScreenShape::Wide640x400;
    if (name == "4:3")
        return ScreenShape::Monitor4x3;
    // Matching is exact: an empty name or "640X400" ends here.
    return std::nullopt;
}

}  // namespace glimmerly
