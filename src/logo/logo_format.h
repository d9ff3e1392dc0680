// SPDX-License-Identifier: GPL-3.0-or-later
// The Windows 95 animated logo file: the values every writer puts in its
// headers, and the one check of whether a file is a logo that loading a
// logo and previewing it accept.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "slots/bitmap_stuff.h"

namespace glimmerly {

enum class LogoCheckLevel {
    Load,     // what loading a logo accepts
    Preview,  // Load, and the header values the preview needs to show the picture
};

struct LogoCheck {
    // The file as read, when it was accepted (Status is stAnimatedLogo);
    // its colours are not counted yet.
    std::optional<TBitmapStuff> slot;
    // The messages to show, one box each, when it was refused.
    std::vector<std::string> messages;
    bool accepted() const { return slot.has_value(); }
};

// Reads `path` and tells whether it is an animated logo at `level`. The
// caller's slot is left alone, so a refused file never replaces a loaded
// logo. A file the reader refuses gets the reader's message followed by
// "Sorry, <path> is not a Win95 animated logo bitmap".
LogoCheck CheckLogo(const std::string& path, LogoCheckLevel level);

// The reason the preview cannot show a logo with these headers, or nothing.
// An image-size field of 0 is accepted beside 128000: uncompressed bitmaps
// may leave it unstated.
std::optional<std::string> PreviewHeaderProblem(const BitmapFileHeader& fileHeader, const BitmapInfoHeader& infoHeader);

}  // namespace glimmerly
