// SPDX-License-Identifier: GPL-3.0-or-later
// Decoding a picture file (PNG, JPEG, GIF, BMP, and the other formats
// stb_image reads) into RGBA pixels, for the command-line tool, which must
// run without a display. The window decodes with Qt's image readers instead.
#pragma once

#include <string>

#include "import/rgba_picture.h"

namespace glimmerly {

// Reads and decodes `path`. Throws ImportRefused, naming the file, for an
// empty file, one no reader recognises, one of more than kMaxPictureSide
// pixels a side (refused from its header, before any pixel is decoded), and
// one that is truncated or damaged; IoError when the file cannot be read.
// An animated GIF gives its first frame.
RgbaPicture DecodePicture(const std::string& path);

}  // namespace glimmerly
