// SPDX-License-Identifier: GPL-3.0-or-later
// ImageWriteLock: open(O_RDWR), fcntl(F_OFD_SETLK) over the whole file, then
// flock(LOCK_EX). An OFD lock stays ours when some other descriptor of the
// same file is closed, unlike a classic record lock, so reading the image
// elsewhere in this process cannot drop it. Linux keeps flock locks apart
// from fcntl locks, so a holder of either kind is only seen by taking both.
#include "platform/image_lock.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/file_handle.h"
#include "platform/io_error.h"

namespace glimmerly {

ImageWriteLock::ImageWriteLock(const std::string& path) : path_(path)
{
    fd_ = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK);
    if (fd_ < 0) {
        error_ = errno;
        state_ = (error_ == EACCES || error_ == EPERM || error_ == EROFS) ? State::ReadOnly : State::Failed;
        return;
    }
    struct stat st {};
    if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
        error_ = EINVAL;
        state_ = State::NotRegular;
        return;
    }
    struct flock wanted {};
    wanted.l_type = F_WRLCK;
    wanted.l_whence = SEEK_SET;
    wanted.l_start = 0;
    wanted.l_len = 0;  // the whole file, however long it grows
    if (::fcntl(fd_, F_OFD_SETLK, &wanted) != 0) {
        error_ = errno;
        if (error_ != EAGAIN && error_ != EACCES) {
            state_ = State::Failed;
            return;
        }
        state_ = State::Locked;
        struct flock holder {};
        holder.l_type = F_WRLCK;
        holder.l_whence = SEEK_SET;
        if (::fcntl(fd_, F_GETLK, &holder) == 0 && holder.l_type != F_UNLCK && holder.l_pid > 0)
            holderPid_ = holder.l_pid;
        return;
    }
    if (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
        error_ = errno;
        state_ = error_ == EWOULDBLOCK ? State::Locked : State::Failed;
        return;
    }
    error_ = 0;
    state_ = State::Held;
}

ImageWriteLock::~ImageWriteLock()
{
    if (fd_ >= 0)
        ::close(fd_);
}

std::int64_t ImageWriteLock::size() const
{
    struct stat st {};
    if (::fstat(fd_, &st) != 0)
        throw IoError::fromErrno(errno, path_);
    return st.st_size;
}

std::size_t ImageWriteLock::readSomeAt(std::int64_t offset, std::span<std::uint8_t> buf) const
{
    return file_handle::ReadSomeAt(fd_, path_, offset, buf);
}

void ImageWriteLock::readAt(std::int64_t offset, std::span<std::uint8_t> buf) const
{
    if (readSomeAt(offset, buf) != buf.size())
        throw IoError::readBeyondEnd(path_);
}

void ImageWriteLock::writeAt(std::int64_t offset, std::span<const std::uint8_t> bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n =
            ::pwrite(fd_, bytes.data() + done, bytes.size() - done, offset + static_cast<std::int64_t>(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            throw IoError::fromErrno(n < 0 ? errno : ENOSPC, path_);
        done += static_cast<std::size_t>(n);
    }
}

void ImageWriteLock::sync()
{
    while (::fsync(fd_) != 0) {
        if (errno != EINTR)
            throw IoError::fromErrno(errno, path_);
    }
}

}  // namespace glimmerly
