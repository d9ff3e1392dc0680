// SPDX-License-Identifier: GPL-3.0-or-later
// The linear congruential generator behind "Random" and "Fuzzy Circle".
#include "generator/random_below.h"

#include <ctime>

namespace glimmerly {

std::uint32_t RandomState = 0;

std::uint32_t RandomBelow(std::uint32_t n)
{
    RandomState = RandomState * 134775813u + 1u;  // wraps modulo 2^32
    return static_cast<std::uint32_t>((static_cast<std::uint64_t>(RandomState) * n) >> 32);
}

std::uint32_t MillisecondsSinceMidnight()
{
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const auto secondsToday = static_cast<std::uint32_t>(now.tv_sec % 86400);
    return secondsToday * 1000u + static_cast<std::uint32_t>(now.tv_nsec / 1000000);
}

void SeedRandomState() { RandomState = MillisecondsSinceMidnight(); }

}  // namespace glimmerly
