// SPDX-License-Identifier: GPL-3.0-or-later
// Writing an indexed picture as a plain uncompressed 8-bit bitmap: 40-byte
// information header, 256-entry colour table, bottom row first.
#pragma once

#include <string>

#include "import/quantize_picture.h"

namespace glimmerly {

// The two headers of `picture`'s bitmap file (of 320x400: the finished
// 129078-byte layout every other writer produces).
BitmapFileHeader IndexedFileHeader(const IndexedPicture& picture);
BitmapInfoHeader IndexedInfoHeader(const IndexedPicture& picture);

// Writes `picture` to `target` through ReplaceFile: the old target stays
// whole until the new file is complete. Throws IoError.
void WriteIndexedBitmap(const IndexedPicture& picture, const std::string& target);

}  // namespace glimmerly
