// SPDX-License-Identifier: GPL-3.0-or-later
// PassedFile: open with O_CLOEXEC (the helper gets it only as the copy
// RunProgram and SupervisedProcess place at 3, 4...) and O_NONBLOCK, so
// that a FIFO given for an image does not hang the open.
#include "platform/passed_file.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/io_error.h"

namespace glimmerly {

// Opens a file for reading or writing, accepts only a regular one, and in WriteFlocked mode also
// takes an exclusive lock. The constructor does not throw for a failed step: it records the
// outcome in state_ and leaves fd_ at -1. The other methods test fd_, so they can be called on an
// object that failed to open.
PassedFile::PassedFile(const std::string& path, Mode mode)
{
    fd_ = ::open(path.c_str(), (mode == Mode::Read ? O_RDONLY : O_RDWR) | O_CLOEXEC | O_NONBLOCK);
    if (fd_ < 0) {
        error_ = errno;
        // A refusal such as EACCES means ReadOnly only when a locked write was asked for; in the
        // other modes it is Failed.
        state_ = mode == Mode::WriteFlocked &&
                         (error_ == EACCES || error_ == EROFS || error_ == EPERM || error_ == ETXTBSY)
                     ? State::ReadOnly
                 : error_ == EISDIR ? State::NotRegular
                                    : State::Failed;
        return;
    }
    struct stat st {};
    if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
        error_ = errno;
        state_ = State::NotRegular;
        ::close(fd_);
        fd_ = -1;
        return;
    }
    ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
    // LOCK_NB reports a lock held elsewhere as Locked instead of waiting for it.
    if (mode == Mode::WriteFlocked && ::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
        error_ = errno;
        state_ = error_ == EWOULDBLOCK ? State::Locked : State::Failed;
        ::close(fd_);
        fd_ = -1;
        return;
    }
    state_ = State::Open;
}

FileIdentity PassedFile::identity() const
{
    try {
        return fd_ < 0 ? FileIdentity{} : IdentityOfOpenFile(fd_, "");
    } catch (const IoError&) {
        return {};
    }
}

PassedFile::~PassedFile()
{
    if (fd_ >= 0)
        ::close(fd_);
}

// Repeats pread until the buffer is full, the file ends or an error occurs. With 10 bytes left and
// a buffer of 50 it returns 10.
std::size_t PassedFile::readSomeAt(std::int64_t offset, std::span<std::uint8_t> buf) const
{
    std::size_t done = 0;
    while (fd_ >= 0 && done < buf.size()) {
        const ssize_t n =
            ::pread(fd_, buf.data() + done, buf.size() - done, static_cast<off_t>(offset) + static_cast<off_t>(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    return done;
}

}  // namespace glimmerly
