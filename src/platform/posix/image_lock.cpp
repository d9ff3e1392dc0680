// SPDX-License-Identifier: GPL-3.0-or-later
// ImageWriteLock: open(O_RDWR) and fcntl(F_OFD_SETLK) over the whole file.
// An OFD lock stays ours when some other descriptor of the same file is
// closed, unlike a classic record lock, so reading the image elsewhere in
// this process cannot drop it.
#include "platform/image_lock.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace glimmerly {

ImageWriteLock::ImageWriteLock(const std::string& path)
{
    fd_ = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd_ < 0) {
        error_ = errno;
        state_ = (error_ == EACCES || error_ == EPERM || error_ == EROFS) ? State::ReadOnly : State::Failed;
        return;
    }
    struct flock wanted {};
    wanted.l_type = F_WRLCK;
    wanted.l_whence = SEEK_SET;
    wanted.l_start = 0;
    wanted.l_len = 0;  // the whole file, however long it grows
    if (::fcntl(fd_, F_OFD_SETLK, &wanted) == 0) {
        state_ = State::Held;
        return;
    }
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
}

ImageWriteLock::~ImageWriteLock()
{
    if (fd_ >= 0)
        ::close(fd_);
}

}  // namespace glimmerly
