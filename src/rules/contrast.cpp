// SPDX-License-Identifier: GPL-3.0-or-later
#include "rules/contrast.h"

#include <cmath>
#include <initializer_list>

namespace glimmerly {
namespace {

// Measures how far two colour words stand apart in light and moves a dimmed colour towards a full
// one until they differ enough. ReadableDimmed hands each blend from Mix to ContrastRatio, which
// compares luminances summed from linearised channels. The top byte of a word is ignored.
int Channel(std::uint32_t color, int shift) { return static_cast<int>((color >> shift) & 0xFFu); }

// A channel as light: the sRGB curve undone.
double Linear(int channel)
{
    const double c = channel / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

std::uint32_t Mix(std::uint32_t a, std::uint32_t b, int step, int steps)
{
    std::uint32_t out = 0;
    for (const int shift : {0, 8, 16}) {
        // The difference is signed, so a channel can fall as well as rise: 128 towards 0 at step 8
        // of 32 gives 128 - 32 = 96.
        const int c = Channel(a, shift) + (Channel(b, shift) - Channel(a, shift)) * step / steps;
        out |= static_cast<std::uint32_t>(c) << shift;
    }
    return out;
}

}  // namespace

double RelativeLuminance(std::uint32_t color)
{
    return 0.2126 * Linear(Channel(color, 0)) + 0.7152 * Linear(Channel(color, 8)) +
           0.0722 * Linear(Channel(color, 16));
}

double ContrastRatio(std::uint32_t a, std::uint32_t b)
{
    // The added 0.05 keeps black from dividing by zero: white on black is 1.05 / 0.05 = 21.
    const double la = RelativeLuminance(a) + 0.05;
    const double lb = RelativeLuminance(b) + 0.05;
    return la > lb ? la / lb : lb / la;
}

std::uint32_t ReadableDimmed(std::uint32_t dimmed, std::uint32_t full, std::uint32_t background, double least)
{
    constexpr int kSteps = 32;
    for (int step = 0; step < kSteps; ++step) {
        const std::uint32_t c = Mix(dimmed, full, step, kSteps);
        if (ContrastRatio(c, background) >= least)
            return c;
    }
    // Also reached when `full` itself falls short of `least`, so the result does not guarantee
    // that ratio.
    return full & 0xFFFFFFu;
}

}  // namespace glimmerly
