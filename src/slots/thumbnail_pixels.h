// SPDX-License-Identifier: GPL-3.0-or-later
// The pixels of a slot's thumbnail: the bitmap's image stretched to the
// thumbnail's size by nearest-neighbour sampling, read row by row from the
// file so that no whole picture is held.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "slots/bitmap_file.h"

namespace glimmerly {

// Palette indices of a width x height picture, top row first. Rows the file
// does not hold (a short file) come out as index 0. Throws IoError when the
// file cannot be opened or read.
std::vector<std::uint8_t> ThumbnailPixels(const std::string& fileName, const BitmapFileHeader& fileHeader,
                                          const BitmapInfoHeader& infoHeader, int width, int height);

}  // namespace glimmerly
