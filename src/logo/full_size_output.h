// SPDX-License-Identifier: GPL-3.0-or-later
// What tiling and centring share: the mode that corrects for the logo's
// wide pixels, the headers of their 320x400 result, and how a slot takes
// over the new file once it is in place.
#pragma once

#include <cstdint>
#include <string>

#include "slots/bitmap_stuff.h"

namespace glimmerly {

enum class SizeMode {
    OneToOne,      // already 320x400: rows copied as they are
    DoubleHeight,  // each source row fills two output rows
    HalveWidth,    // every other byte of each row
};

// Tiling's mode: one to one for 320x400, doubling for sources of at most
// 320x200, halving for every other size.
SizeMode TileMode(std::int32_t width, std::int32_t height);

// The source row geometry: `stride` bytes per stored row, of which the
// first `readLength` are used: the picture's own pixels, at most
// kMaxSourceRead (the width of a row that halving brings to 320). The
// one to three filler bytes that end a stored row are never read, so they
// can never show as a column of the result.
constexpr std::int64_t kMaxSourceRead = 2 * kFullWidth;  // 640
struct SourceRows {
    std::int64_t offBits = 0;
    std::int64_t stride = 0;
    std::int64_t readLength = 0;
    std::int64_t offsetOf(std::int64_t row) const { return offBits + row * stride; }
};
SourceRows SourceRowsOf(const TBitmapStuff& slot);

// The slot's headers as a tiled or centred 320x400 result carries them.
FinishedHeaders TiledHeaders(const TBitmapStuff& slot);

// Points the slot at the new 320x400 file `target` with these headers.
// The palette stays; the colours are counted by whoever shows the slot.
void AdoptFullSizeFile(TBitmapStuff& slot, const std::string& target, const FinishedHeaders& headers);

}  // namespace glimmerly
