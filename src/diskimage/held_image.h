// SPDX-License-Identifier: GPL-3.0-or-later
// A disk image held for writing for as long as a HeldImage lives, or the
// message that refuses it: locked by a running emulator, or read-only. Once
// held, a journal that an interrupted install left beside it is played back
// first, so whoever touches the image next finds it whole.
#pragma once

#include <string>

#include "platform/image_lock.h"

namespace glimmerly {

class HeldImage {
public:
    // Throws DiskImageError when another program holds a lock on the image
    // or it cannot be written, IoError when it cannot be opened otherwise.
    explicit HeldImage(const std::string& imagePath);

    ImageWriteLock& image() { return lock_; }
    const ImageWriteLock& image() const { return lock_; }
    // The note to tell the user once: an interrupted install on this image
    // was undone as it was taken. "" when there was none.
    const std::string& undone() const { return undone_; }

private:
    ImageWriteLock lock_;
    std::string undone_;
};

}  // namespace glimmerly
