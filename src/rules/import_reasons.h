// SPDX-License-Identifier: GPL-3.0-or-later
// What the import dialog tells the user before anything is decoded: where
// the proposed number of colours comes from, and that a picture too large
// to take unfitted needs "Fit to the logo". In the window's own words.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "rules/page_decisions.h"
#include "slots/bitmap_stuff.h"

namespace glimmerly {

// Why the dialog proposes fewer than 256 colours: the other slot's bitmap
// (of `otherRole`) keeps its colours, and what to do to keep more.
// Nothing when the other slot holds no 320x400 bitmap.
std::optional<std::string> ImportColorsReason(SlotRole otherRole, const TBitmapStuff& other);

// Why a picture of `width` x `height` can be imported only fitted to the
// logo; nothing when it can be taken as it is.
std::optional<std::string> UnfittedSizeReason(const std::string& source, std::int32_t width, std::int32_t height);

}  // namespace glimmerly
