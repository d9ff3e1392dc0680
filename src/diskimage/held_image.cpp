// SPDX-License-Identifier: GPL-3.0-or-later
// Taking a disk image's write lock, and the messages that refuse the image
// when it cannot be had.
#include "diskimage/held_image.h"

#include <array>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "diskimage/disk_image_error.h"
#include "diskimage/image_container.h"
#include "diskimage/install_journal.h"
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

}  // namespace

std::optional<EmulatorFormat> EmulatorFormatOfFile(const std::string& imagePath)
{
    const int fd = ::open(imagePath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return std::nullopt;
    std::array<std::uint8_t, 512> head{};
    struct stat st {};
    const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    const ssize_t got = regular ? ::pread(fd, head.data(), head.size(), 0) : -1;
    ::close(fd);
    if (got < static_cast<ssize_t>(head.size()))
        return std::nullopt;
    return EmulatorFormatOf(head);
}

HeldImage::HeldImage(const std::string& imagePath) : path_(imagePath)
{
    const std::optional<EmulatorFormat> format = EmulatorFormatOfFile(imagePath);
    if (format) {
        if (!format->refused.empty())
            throw DiskImageError(ShownName(imagePath) + " is a " + format->name + " image, and " + format->refused + ".");
        if (const std::string missing = MissingMountTools(); !missing.empty())
            throw DiskImageError(FormatRefusal(imagePath, format->name) + "\n" + missing);
        imageFd_ = ::open(imagePath.c_str(), O_RDWR | O_CLOEXEC);
        if (imageFd_ < 0) {
            const int error = errno;
            if (error == EACCES || error == EROFS || error == EPERM)
                throw DiskImageError("Cannot write to " + ShownName(imagePath) + " (" + IoErrorText(error) +
                                     "): the image is read-only. Make it writable, then try again.");
            throw IoError::fromErrno(error, imagePath);
        }
        // flock keeps out the tools that use it; QEMU's own locks are left
        // to qemu-nbd, which takes them on this very file and would fail
        // against a lock of ours.
        if (::flock(imageFd_, LOCK_EX | LOCK_NB) != 0) {
            ::close(imageFd_);
            imageFd_ = -1;
            throw DiskImageError(ShownName(imagePath) +
                                 " is held by another program, most likely an emulator: shut it down first, then try again.");
        }
        try {
            mount_ = std::make_unique<EmulatorImageMount>(imagePath, imageFd_, *format, false);
            lock_ = std::make_unique<ImageWriteLock>(mount_->diskPath());
            if (lock_->state() != ImageWriteLock::State::Held)
                RefuseLock(imagePath, *lock_);
            undone_ = PlayBackLeftJournal(*lock_, imagePath);
        } catch (...) {
            lock_.reset();
            mount_.reset();
            ::close(imageFd_);
            imageFd_ = -1;
            throw;
        }
        return;
    }
    lock_ = std::make_unique<ImageWriteLock>(imagePath);
    if (lock_->state() != ImageWriteLock::State::Held)
        RefuseLock(imagePath, *lock_);
    undone_ = PlayBackLeftJournal(*lock_, imagePath);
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
    if (imageFd_ >= 0)
        ::close(imageFd_);
}

}  // namespace glimmerly
