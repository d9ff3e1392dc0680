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

// The same draw from a state of the caller's own, so that a sample can be
// drawn without disturbing the file that GenerateFile will make next.
std::uint32_t RandomBelow(std::uint32_t& state, std::uint32_t n);

// `steps` draws taken at once: the state after them is mul * state + add
// (modulo 2^32). This is what lets rows of "Random" and "Fuzzy Circle" be
// rendered out of order and still draw exactly the numbers they always drew.
struct RandomLeap {
    std::uint32_t mul = 1;
    std::uint32_t add = 0;
    std::uint32_t operator()(std::uint32_t state) const { return mul * state + add; }
};
RandomLeap RandomLeapOf(std::uint64_t steps);

// Milliseconds since midnight, universal time, of the system clock.
std::uint32_t MillisecondsSinceMidnight();

// RandomState = MillisecondsSinceMidnight().
void SeedRandomState();

}  // namespace glimmerly
