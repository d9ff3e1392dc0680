// SPDX-License-Identifier: GPL-3.0-or-later
// How well one colour stands out from another, as readers of text judge it:
// the relative luminance and contrast ratio of the web's accessibility
// guidelines, on colour words (red in the low byte, as GenSettings keeps them).
#pragma once

#include <cstdint>

namespace glimmerly {

// 0 for black .. 1 for white.
double RelativeLuminance(std::uint32_t color);

// 1 (the same light) .. 21 (black and white), whichever is lighter.
double ContrastRatio(std::uint32_t a, std::uint32_t b);

// `dimmed` (a disabled control's text) if it stands out from `background`
// by at least `least`; else the first colour on the way from `dimmed` to
// `full` (the enabled text) that does, or `full` itself.
std::uint32_t ReadableDimmed(std::uint32_t dimmed, std::uint32_t full, std::uint32_t background, double least);

}  // namespace glimmerly
