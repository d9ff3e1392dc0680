// SPDX-License-Identifier: GPL-3.0-or-later
// The extended-precision steps the shapes share, in one place so that the
// pixel-by-pixel formulas and the row renderers compute the very same values.
#pragma once

#include <cmath>
#include <cstdint>

namespace glimmerly::shape_math {

constexpr long double kPi = 3.141592653589793238462643383279502884L;
constexpr long double kInvPi = 1.0L / kPi;

// Round to nearest, ties to even (the FPU's default mode), as a 32-bit
// integer: every value rounded here lies well inside that range.
inline std::int32_t Round(long double x) { return static_cast<std::int32_t>(std::nearbyint(x)); }

inline long double Distance(std::int32_t dx, std::int32_t dy)
{
    return std::sqrt(static_cast<long double>(dx * dx + dy * dy));
}

// The angle of (X, Y) shifted into 0..2pi.
inline long double TurnAngle(std::int32_t X, std::int32_t Y)
{
    return std::atan2(static_cast<long double>(Y), static_cast<long double>(X)) + kPi;
}

}  // namespace glimmerly::shape_math
