// SPDX-License-Identifier: GPL-3.0-or-later
// The generator's random numbers: a 32-bit linear congruential generator
// whose state lives for the whole run, so two files generated one after the
// other differ for "Random" and "Fuzzy Circle" unless the state is reseeded.
#pragma once

#include <cstdint>

namespace glimmerly {

// The generator's state. Seed it once per run (SeedRandomState), or set it
// to a known value for a repeatable picture.
extern std::uint32_t RandomState;

// Advances RandomState and returns a number in 0..n-1 (0 when n is 0 or 1).
std::uint32_t RandomBelow(std::uint32_t n);

// Milliseconds since midnight, universal time, of the system clock.
std::uint32_t MillisecondsSinceMidnight();

// RandomState = MillisecondsSinceMidnight().
void SeedRandomState();

}  // namespace glimmerly
