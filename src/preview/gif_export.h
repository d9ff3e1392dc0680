// SPDX-License-Identifier: GPL-3.0-or-later
// A logo's animation as an animated GIF: one whole cycle in the picture's
// shape (640x400 or 1600x1200), a frame per tick shown for 100 ms each,
// looping for ever.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "preview/logo_picture.h"

namespace glimmerly {

// The GIF file's bytes: picture.cycleLength() frames. Throws IoError naming
// `target` should the encoder fail.
std::vector<std::uint8_t> EncodeAnimationGif(const LogoPicture& picture, const std::string& target = {});

// Writes the animation to `target` through ReplaceFile: an existing target
// stays intact until the new file is complete.
void WriteAnimationGif(const LogoPicture& picture, const std::string& target);

}  // namespace glimmerly
