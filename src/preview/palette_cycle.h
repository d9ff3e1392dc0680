// SPDX-License-Identifier: GPL-3.0-or-later
// How a logo moves: the palette entries from the first cycled one up to 255
// turn one step every tick, and nothing else changes. Everything that shows
// a moving logo asks these functions, so no two views can disagree.
#pragma once

#include <cstdint>

#include "slots/bitmap_file.h"

namespace glimmerly {

// One tick of the logo's animation, in milliseconds: ten steps a second.
constexpr int kTickMilliseconds = 100;

// The first palette entry that cycles: only the low 8 bits of the
// important-colours field count, so 0 and 256 both cycle all 256 entries.
int FirstCycledEntry(std::int32_t biClrImportant);

// How many ticks until the logo looks as it did at tick 0: the number of
// cycled entries (1 for a first cycled entry of 255, which never changes).
int CycleLength(int firstCycled);

// The colour table shown `tick` ticks after loading `loaded`. At every tick
// each cycled entry takes the colour of the entry above it and entry 255
// takes the colour the first cycled entry had, so after t ticks entry k
// (k >= firstCycled) holds what entry
//   firstCycled + (k - firstCycled + t) mod (256 - firstCycled)
// held at load; entries below firstCycled never change.
ColorTable PaletteAtTick(const ColorTable& loaded, int firstCycled, std::uint64_t tick);

}  // namespace glimmerly
