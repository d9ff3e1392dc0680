// SPDX-License-Identifier: GPL-3.0-or-later
// One moment of a logo as a PNG: the shown picture at a given tick, as an
// 8-bit palette image whose palette is the logo's colour table at that tick.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "preview/logo_picture.h"

namespace glimmerly {

// The PNG file's bytes. Throws IoError naming `target` should libpng fail.
std::vector<std::uint8_t> EncodeFramePng(const LogoPicture& picture, std::uint64_t tick,
                                         const std::string& target = {});

// Rows `top` to `top + rows - 1` of that moment: a band of the same
// frame, for a view that repaints only the rows that move.
std::vector<std::uint8_t> EncodeFrameBandPng(const LogoPicture& picture, std::uint64_t tick, int top, int rows,
                                             const std::string& target = {});

// The same moment made small for a thumbnail: `width` pixels wide (the
// whole picture when that is 640 or more), the height in the picture's
// proportion, each pixel the index nearest its middle.
std::vector<std::uint8_t> EncodeSmallFramePng(const LogoPicture& picture, std::uint64_t tick, int width,
                                              const std::string& target = {});

// Writes the picture at `tick` to `target` through ReplaceFile.
void WriteFramePng(const LogoPicture& picture, std::uint64_t tick, const std::string& target);

}  // namespace glimmerly
