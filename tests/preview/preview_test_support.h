// SPDX-License-Identifier: GPL-3.0-or-later
// Logo fixtures for the preview tests, the picture in RGB as the core says
// it looks at a tick, and Pillow's view of an exported GIF or PNG.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "fixtures/bmp_builder.h"
#include "preview/logo_picture.h"

namespace glimmerly::test {

// A 320x400 logo whose cycled entries start at `clrImportant`; by default
// every pixel uses a different mix of indices across rows and columns, and
// every palette entry has its own colour.
BmpSpec LogoSpec(std::int32_t clrImportant);

// Writes the logo and loads it as the preview does; fails the test if refused.
LogoPicture WriteAndLoad(const std::string& path, const BmpSpec& spec);

// 640x400x3 bytes, top row first: the picture in the colours of `tick`.
std::vector<std::uint8_t> ExpectedRgb(const LogoPicture& picture, std::uint64_t tick);

// What Pillow (/usr/bin/python3 with PIL) makes of an image file.
struct PillowView {
    std::string error;      // non-empty when Pillow failed
    std::string format;     // "GIF", "PNG"
    std::string mode;       // of the first frame: "P" for palette images
    int width = 0;
    int height = 0;
    int frames = 0;
    int loop = -1;          // the NETSCAPE2.0 repeat count; -1 when absent
    std::vector<int> durations;  // of every frame, in ms
    // RGB bytes of the composed frames asked for, in the order asked.
    std::vector<std::vector<std::uint8_t>> rgb;
};
PillowView ViewWithPillow(const std::string& path, const std::vector<int>& framesWanted, const std::string& dumpPath);
bool HavePillow();

// Describes the first differing pixel of two RGB pictures, or "".
std::string FirstPixelDifference(const std::vector<std::uint8_t>& seen, const std::vector<std::uint8_t>& expected);

}  // namespace glimmerly::test
