// SPDX-License-Identifier: GPL-3.0-or-later
// Taking a disk image's write lock, and the messages that refuse the image
// when it cannot be had.
#include "diskimage/held_image.h"

#include "diskimage/disk_image_error.h"
#include "diskimage/install_journal.h"
#include "platform/io_error.h"
#include "platform/text.h"

namespace glimmerly {

HeldImage::HeldImage(const std::string& imagePath) : lock_(imagePath)
{
    switch (lock_.state()) {
    case ImageWriteLock::State::Held:
        undone_ = PlayBackLeftJournal(lock_);
        return;
    case ImageWriteLock::State::NotRegular:
        throw DiskImageError(ShownName(imagePath) + " is not a disk image: it is no regular file");
    case ImageWriteLock::State::ReadOnly:
        throw DiskImageError("Cannot write to " + ShownName(imagePath) + " (" + IoErrorText(lock_.error()) +
                             "): the image is read-only. Make it writable, then try again.");
    case ImageWriteLock::State::Locked: {
        const std::string who = lock_.holderPid() > 0
                                    ? "another program (process " + std::to_string(lock_.holderPid()) + ")"
                                    : "another program";
        throw DiskImageError(ShownName(imagePath) + " is locked by " + who +
                             ", most likely an emulator that is running with it. "
                             "Shut the emulator down first, then try again.");
    }
    case ImageWriteLock::State::Failed:
        break;
    }
    throw IoError::fromErrno(lock_.error(), imagePath);
}

}  // namespace glimmerly
