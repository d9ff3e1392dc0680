// SPDX-License-Identifier: GPL-3.0-or-later
// A photo's orientation as its EXIF data numbers it (1 as stored; 5 to 8
// swap width and height), read by libexif, and the stored picture turned
// as it says.
#pragma once

#include <cstddef>
#include <cstdint>

#include "import/picture_decoder.h"
#include "import/rgba_picture.h"

namespace glimmerly::decoding {

struct Orientation {
    int value = 1;
    bool swaps() const { return value >= 5 && value <= 8; }
    PictureSize shown(std::int32_t w, std::int32_t h) const { return swaps() ? PictureSize{h, w} : PictureSize{w, h}; }
};

// The orientation an "Exif" APP1 segment's data gives (1 where it gives
// none, or none of 1 to 8; always 1 in a build without libexif).
Orientation ExifOrientation(const std::uint8_t* data, std::size_t size);

// The stored picture turned as `o` says.
RgbaPicture Oriented(RgbaPicture stored, Orientation o);

}  // namespace glimmerly::decoding
