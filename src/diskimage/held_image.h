// SPDX-License-Identifier: GPL-3.0-or-later
// A disk image held for writing for as long as a HeldImage lives, or the
// message that refuses it: locked by a running emulator, or read-only. Once
// held, a journal that an interrupted install left beside it is played back
// first, so whoever touches the image next finds it whole.
//
// An emulator's image format (qcow2, VDI, VMDK, dynamic VHD, VHDX) is held
// through QEMU (emulator_image.h): the image itself is kept by flock and by
// the lock qemu-nbd takes on it, which is QEMU's own, so an emulator that
// starts meanwhile is refused by it; its disk is then held as a raw file.
// Its journal is named by the identity of the image the user named either way.
#pragma once

#include <memory>
#include <string>

#include "diskimage/emulator_image.h"
#include "platform/image_lock.h"
#include "platform/owned_file.h"

namespace glimmerly {

class HeldImage {
public:
    // Throws DiskImageError when another program holds a lock on the image
    // or it cannot be written, IoError when it cannot be opened otherwise.
    explicit HeldImage(const std::string& imagePath);
    ~HeldImage();
    HeldImage(const HeldImage&) = delete;
    HeldImage& operator=(const HeldImage&) = delete;

    // The image as the user named it: what messages and the journal go by.
    const std::string& path() const { return path_; }
    // The disk's sectors, held for writing.
    ImageWriteLock& image() { return *lock_; }
    const ImageWriteLock& image() const { return *lock_; }
    // A descriptor of the user's image file itself (for an emulator's
    // format, the file QEMU serves, not its disk).
    int imageFileFd() const { return imageFile_ ? imageFile_->fd() : lock_->fd(); }
    // The emulator format it is in; "" for a raw image or a fixed VHD.
    std::string format() const { return mount_ ? mount_->format().name : std::string(); }
    // The identity of the image the user named, from the descriptor held:
    // what its journal is named by.
    const FileIdentity& identity() const { return identity_; }
    // The note to tell the user once: an interrupted install on this image
    // was undone as it was taken. "" when there was none.
    const std::string& undone() const { return undone_; }

private:
    std::string path_;
    std::unique_ptr<PassedFile> imageFile_;  // the emulator image itself, flock-ed
    std::unique_ptr<EmulatorImageMount> mount_;
    std::unique_ptr<ImageWriteLock> lock_;
    FileIdentity identity_;
    std::string undone_;
};

// The emulator format of the file at `imagePath` from its first bytes, or
// nothing (raw, a fixed VHD, unreadable: the raw path reports those).
std::optional<EmulatorFormat> EmulatorFormatOfFile(const std::string& imagePath);

}  // namespace glimmerly
