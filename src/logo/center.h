// SPDX-License-Identifier: GPL-3.0-or-later
// Centre: one copy of a small bitmap in the middle of a 320x400 bitmap,
// its height doubled or its width halved, the border in palette index 4.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "logo/full_size_output.h"
#include "slots/bitmap_stuff.h"

namespace glimmerly {

// Where the picture lands: output rows [top, end) in file order (0 is the
// bottom row) and the output column of the source row's first byte.
struct CenterPlacement {
    SizeMode mode;
    std::int64_t top;
    std::int64_t end;
    std::int64_t left;
};
CenterPlacement CenterPlacementFor(std::int32_t width, std::int32_t height);

// The border colour around a centred picture.
constexpr std::uint8_t kCenterBorderIndex = 4;

// Why CenterBitmap does not take the slot's bitmap, or nothing: it centres
// a bitmap that must be resized and is narrower than 640 and lower than 400
// pixels. The operation is offered when this is nothing (CanCenter).
std::optional<std::string> CenterRefusal(const TBitmapStuff& slot);
bool CanCenter(const TBitmapStuff& slot);

// Writes the centred 320x400 version of the slot's bitmap to `target`,
// then points the slot at it with status stFullSize (as TileChopBitmap).
// Bytes of a row that would fall outside the 320 columns are dropped.
void CenterBitmap(TBitmapStuff& slot, const std::string& target);

}  // namespace glimmerly
