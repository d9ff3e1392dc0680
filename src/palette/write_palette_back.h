// SPDX-License-Identifier: GPL-3.0-or-later
// The edited palette written back: the animation bitmap's colour table is
// rewritten in place, and the slot takes the new colours once its file
// holds them.
#pragma once

#include <cstddef>

#include "slots/bitmap_file.h"
#include "slots/bitmap_stuff.h"

namespace glimmerly {

// Writes the red, green and blue of `confirmed` over the colour table of the
// slot's file at its ColorTableOffset, only as many entries as the table
// holds, the reserved bytes as the file has them; no other byte changes.
// Then the slot's Palette takes those entries. Throws IoError when the file
// cannot be read, written or closed; the slot is then unchanged.
void WritePaletteBack(TBitmapStuff& slot, const ColorTable& confirmed);

}  // namespace glimmerly
