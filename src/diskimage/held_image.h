// SPDX-License-Identifier: GPL-3.0-or-later
// A disk image held for writing for as long as a HeldImage lives, or the
// message that refuses it: locked by a running emulator, or read-only.
#pragma once

#include <string>

#include "platform/image_lock.h"

namespace glimmerly {

class HeldImage {
public:
    // Throws DiskImageError when another program holds a lock on the image
    // or it cannot be written, IoError when it cannot be opened otherwise.
    explicit HeldImage(const std::string& imagePath);

private:
    ImageWriteLock lock_;
};

}  // namespace glimmerly
