// SPDX-License-Identifier: GPL-3.0-or-later
// Taking a disk image's write lock, and the messages that refuse the image
// when it cannot be had.
#include "diskimage/held_image.h"

#include <array>

#include "diskimage/disk_image_error.h"
#include "diskimage/image_container.h"
#include "diskimage/image_inspection.h"
#include "diskimage/install_journal.h"
#include "diskimage/server_records.h"
#include "platform/io_error.h"
#include "platform/text.h"

namespace glimmerly {
namespace {

[[noreturn]] void RefuseLock(const std::string& imagePath, const ImageWriteLock& lock)
{
    switch (lock.state()) {
    case ImageWriteLock::State::Held:
        break;
    case ImageWriteLock::State::NotRegular:
        throw DiskImageError(ShownName(imagePath) + " is not a disk image: it is no regular file");
    case ImageWriteLock::State::ReadOnly:
        throw DiskImageError("Cannot write to " + ShownName(imagePath) + " (" + IoErrorText(lock.error()) +
                             "): the image is read-only. Make it writable, then try again.");
    case ImageWriteLock::State::Locked: {
        const std::string who = lock.holderPid() > 0
                                    ? "another program (process " + std::to_string(lock.holderPid()) + ")"
                                    : "another program";
        throw DiskImageError(ShownName(imagePath) + " is locked by " + who +
                             ", most likely an emulator that is running with it. "
                             "Shut the emulator down first, then try again.");
    }
    case ImageWriteLock::State::Failed:
        break;
    }
    throw IoError::fromErrno(lock.error(), imagePath);
}

// The emulator format of a held image from its first bytes; nothing for
// a raw one, and for one whose first bytes cannot be read (the raw path
// reports that).
std::optional<EmulatorFormat> EmulatorFormatOfHeld(const ImageWriteLock& image)
{
    std::array<std::uint8_t, 512> head{};
    try {
        if (image.readSomeAt(0, head) != head.size())
            return std::nullopt;
    } catch (const IoError&) {
        return std::nullopt;
    }
    return EmulatorFormatOf(head);
}

}  // namespace

std::optional<EmulatorFormat> EmulatorFormatOfFile(const std::string& imagePath)
{
    const PassedFile file(imagePath, PassedFile::Mode::Read);
    std::array<std::uint8_t, 512> head{};
    if (file.state() != PassedFile::State::Open || file.readSomeAt(0, head) != head.size())
        return std::nullopt;
    return EmulatorFormatOf(head);
}

HeldImage::HeldImage(const std::string& imagePath) : path_(imagePath)
{
    // A raw image is told by its first bytes through the descriptor that
    // then holds it: opened once, and the file told is the file written.
    auto lock = std::make_unique<ImageWriteLock>(imagePath);
    std::optional<EmulatorFormat> format;
    if (lock->state() == ImageWriteLock::State::Held) {
        format = EmulatorFormatOfHeld(*lock);
        if (!format) {
            lock_ = std::move(lock);
            identity_ = IdentityOfOpenFile(lock_->fd(), imagePath);
            undone_ = PlayBackLeftJournal(*lock_, imagePath, identity_);
            return;
        }
    } else {
        // Refused as a raw image, unless it is an emulator's, which QEMU
        // judges: its own lock on the image is what counts then.
        format = EmulatorFormatOfFile(imagePath);
        if (!format)
            RefuseLock(imagePath, *lock);
    }
    // QEMU takes its own locks on the image, and would fail against ours.
    lock.reset();
    // A server an earlier, killed install left would hold it still.
    EndServersLeftBehind();
    if (!format->refused.empty())
        throw DiskImageError(ShownName(imagePath) + " is a " + format->name + " image, and " + format->refused + ".");
    if (const std::string missing = MissingMountTools(); !missing.empty())
        throw DiskImageError(FormatRefusal(imagePath, format->name) + "\n" + missing);
    imageFile_ = std::make_unique<PassedFile>(imagePath, PassedFile::Mode::WriteFlocked);
    // flock keeps out the tools that use it; QEMU's own locks are left
    // to qemu-nbd, which takes them on this very file and would fail
    // against a lock of ours.
    switch (imageFile_->state()) {
    case PassedFile::State::Open:
        break;
    case PassedFile::State::ReadOnly:
        throw DiskImageError("Cannot write to " + ShownName(imagePath) + " (" + IoErrorText(imageFile_->error()) +
                             "): the image is read-only. Make it writable, then try again.");
    case PassedFile::State::Locked:
        throw DiskImageError(HeldRefusal(imagePath));
    case PassedFile::State::NotRegular:
        throw DiskImageError(ShownName(imagePath) + " is not a disk image: it is no regular file");
    case PassedFile::State::Failed:
        throw IoError::fromErrno(imageFile_->error(), imagePath);
    }
    try {
        mount_ = std::make_unique<EmulatorImageMount>(imagePath, *imageFile_, *format, false);
        lock_ = std::make_unique<ImageWriteLock>(mount_->diskPath());
        if (lock_->state() != ImageWriteLock::State::Held)
            RefuseLock(imagePath, *lock_);
        identity_ = IdentityOfOpenFile(imageFile_->fd(), imagePath);
        undone_ = PlayBackLeftJournal(*lock_, imagePath, identity_);
    } catch (...) {
        lock_.reset();
        mount_.reset();
        throw;
    }
}

HeldImage::~HeldImage()
{
    if (mount_) {
        try {
            lock_->sync();
        } catch (const IoError&) {
            // The journal commit flushed what mattered; a failed flush here
            // leaves nothing the journal does not cover.
        }
    }
    lock_.reset();
    mount_.reset();
}

}  // namespace glimmerly
