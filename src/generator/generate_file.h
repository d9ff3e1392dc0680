// SPDX-License-Identifier: GPL-3.0-or-later
// Writing a generated animated background: a finished 320x400 8-bit bitmap
// whose pixels use palette entries 10..N+9.
#pragma once

#include <string>

#include "generator/gen_settings.h"
#include "slots/bitmap_file.h"

namespace glimmerly {

// The two headers every generated file starts with.
BitmapFileHeader GeneratedFileHeader();
BitmapInfoHeader GeneratedInfoHeader();

// Writes the background that `settings` describe to FileName, replacing any
// file of that name only once the new one is complete. Throws IoError when
// the file cannot be written (the old file then stays as it was), and
// std::invalid_argument when colors or width lie outside 4..64 (steps of 4)
// or 1..8. "Random" and "Fuzzy Circle" advance RandomState.
void GenerateFile(const std::string& FileName, const GenSettings& settings);

}  // namespace glimmerly
