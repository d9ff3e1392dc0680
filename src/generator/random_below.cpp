// SPDX-License-Identifier: GPL-3.0-or-later
// The linear congruential generator behind "Random" and "Fuzzy Circle".
#include "generator/random_below.h"

#include <ctime>

namespace glimmerly {

namespace {

// Draws repeatable numbers with one multiply-and-add step each, and composes such steps so that
// many draws can be skipped at once. The one-argument RandomBelow works on the shared RandomState,
// the other on the caller's state.
constexpr RandomLeap kOneDraw{134775813u, 1u};

// The leap `second` taken after `first`.
RandomLeap Then(RandomLeap first, RandomLeap second)
{
    return {second.mul * first.mul, second.mul * first.add + second.add};
}

}  // namespace

std::uint32_t RandomState = 0;

std::uint32_t RandomBelow(std::uint32_t& state, std::uint32_t n)
{
    state = kOneDraw(state);  // wraps modulo 2^32
    // Scales the state by n / 2^32, so the high bits decide: state 2^31 with n = 36 gives 18. The
    // product needs 64 bits.
    return static_cast<std::uint32_t>((static_cast<std::uint64_t>(state) * n) >> 32);
}

std::uint32_t RandomBelow(std::uint32_t n) { return RandomBelow(RandomState, n); }

RandomLeap RandomLeapOf(std::uint64_t steps)
{
    RandomLeap result;
    // Squares the leap for each binary digit of steps: 5 combines the leaps of 1 and 4 draws, and
    // 0 leaves the identity.
    for (RandomLeap power = kOneDraw; steps != 0; steps >>= 1, power = Then(power, power))
        if ((steps & 1) != 0)
            result = Then(result, power);
    return result;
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
