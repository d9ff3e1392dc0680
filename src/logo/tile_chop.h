// SPDX-License-Identifier: GPL-3.0-or-later
// Tile and chop: any 8-bit bitmap brought to 320x400 by doubling its height
// or halving its width, then repeating or cutting it along each axis.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "slots/bitmap_stuff.h"

namespace glimmerly {

// Writes the 320x400 version of the slot's bitmap to `target` (replacing
// it only once the new file is complete), then points the slot at it with
// status stFullSize. On failure (IoError) the target and the slot are as
// they were. The caller counts the slot's colours afresh.
void TileChopBitmap(TBitmapStuff& slot, const std::string& target);

// Why TileChopBitmap does not take the slot's bitmap, or nothing: only a
// bitmap that must be resized is tiled or chopped; a 320x400 one would be
// squeezed to half its width. The operation is offered when this is nothing.
std::optional<std::string> TileChopRefusal(const TBitmapStuff& slot);

// What tiling and chopping would do to a bitmap of this size.
std::string SizeAdjustmentText(std::int32_t width, std::int32_t height);

}  // namespace glimmerly
