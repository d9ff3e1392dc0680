// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/file_handle.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/io_error.h"

namespace glimmerly::file_handle {
namespace {

int openChecked(const std::string& path, int flags, mode_t mode = 0)
{
    int fd;
    do {
        fd = ::open(path.c_str(), flags | O_CLOEXEC, mode);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        throw IoError::openFailed(errno, path);
    return fd;
}

const char* kindOfNonRegular(mode_t mode)
{
    if (S_ISFIFO(mode))
        return "a FIFO";
    if (S_ISDIR(mode))
        return "a folder";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "a device";
    if (S_ISSOCK(mode))
        return "a socket";
    return "no file";
}

std::string procEntryOf(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

}  // namespace

// A FIFO would block the open until someone writes it, and a FIFO or a
// device would feed us bytes for ever: the name is opened without blocking
// and refused unless it is a regular file; then reads block again as usual.
int OpenRegular(const std::string& path, Access access)
{
    const int fd = openChecked(path, (access == Access::Read ? O_RDONLY : O_RDWR) | O_NONBLOCK);
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        const int err = errno;
        ::close(fd);
        throw IoError::fromErrno(err, path);
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        throw IoError::notRegular(kindOfNonRegular(st.st_mode), path);
    }
    const int status = ::fcntl(fd, F_GETFL);
    if (status < 0 || ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0) {
        const int err = errno;
        ::close(fd);
        throw IoError::fromErrno(err, path);
    }
    return fd;
}

int OpenForWriting(const std::string& path, bool exclusive)
{
    return openChecked(path, O_WRONLY | O_CREAT | (exclusive ? O_EXCL : O_TRUNC), 0666);
}

int CreateNew(const std::string& path, int& err)
{
    int fd;
    do {
        fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        err = errno;
    return fd;
}

int CreateUnnamed(const std::string& folder, int& err)
{
    int fd;
    do {
        fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        err = errno;
    return fd;
}

// Where the file system has no O_TMPFILE, a fresh name that is removed at
// once: only a crash in between these two calls could leave it behind.
int CreateScratch(const std::string& folder, int& err)
{
    int fd;
    do {
        fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_EXCL | O_CLOEXEC, 0600);
    } while (fd < 0 && errno == EINTR);
    if (fd >= 0)
        return fd;
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
        err = errno;
        return -1;
    }
    std::string name = folder + "/.glimmerly-scratch-XXXXXX";
    fd = ::mkstemp(name.data());
    if (fd < 0) {
        err = errno;
        return -1;
    }
    if (::unlink(name.c_str()) != 0 || ::fcntl(fd, F_SETFD, FD_CLOEXEC) != 0) {
        err = errno;
        ::unlink(name.c_str());
        ::close(fd);
        return -1;
    }
    return fd;
}

std::size_t ReadSomeAt(int fd, const std::string& path, std::int64_t offset, std::span<std::uint8_t> buf)
{
    if (offset < 0)
        throw IoError::readBeyondEnd(path);
    std::size_t done = 0;
    while (done < buf.size()) {
        const ssize_t n =
            ::pread(fd, buf.data() + done, buf.size() - done, static_cast<off_t>(offset) + static_cast<off_t>(done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throw IoError::fromErrno(errno, path);
        }
        if (n == 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    return done;
}

void WriteAllAt(int fd, const std::string& path, std::int64_t offset, std::span<const std::uint8_t> bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::pwrite(fd, bytes.data() + done, bytes.size() - done,
                                   static_cast<off_t>(offset) + static_cast<off_t>(done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throw IoError::fromErrno(errno, path);
        }
        done += static_cast<std::size_t>(n);
    }
}

std::int64_t Size(int fd, const std::string& path)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        throw IoError::fromErrno(errno, path);
    return static_cast<std::int64_t>(st.st_size);
}

void Sync(int fd, const std::string& path)
{
    int result;
    do {
        result = ::fsync(fd);
    } while (result != 0 && errno == EINTR);
    if (result != 0)
        throw IoError::fromErrno(errno, path);
}

void Close(int& fd, const std::string& path)
{
    const int old = fd;
    fd = -1;
    if (old >= 0 && ::close(old) != 0 && errno != EINTR)
        throw IoError::fromErrno(errno, path);
}

void CloseQuietly(int fd) { ::close(fd); }

std::size_t NameLimit(const std::string& folder)
{
    const long limit = ::pathconf(folder.c_str(), _PC_NAME_MAX);
    return limit > 0 ? static_cast<std::size_t>(limit) : 255;
}

// A replaced file keeps its access rights, as the target's directory entry
// would have done when a program rewrote it in place.
void TakeOverMode(const std::string& target, int fd)
{
    struct stat st {};
    if (::stat(target.c_str(), &st) == 0 && S_ISREG(st.st_mode))
        ::fchmod(fd, st.st_mode & 07777);
}

int RenameReplacing(const std::string& from, const std::string& to)
{
    int result;
    do {
        result = ::rename(from.c_str(), to.c_str());
    } while (result != 0 && errno == EINTR);
    return result == 0 ? 0 : errno;
}

// The unnamed file is named through its /proc entry; without /proc it
// cannot be, and the writer takes a named temporary file instead.
bool UnnamedCanBeNamed(int fd) { return ::access(procEntryOf(fd).c_str(), F_OK) == 0; }

int LinkUnnamed(int fd, const std::string& name)
{
    const std::string entry = procEntryOf(fd);
    int result;
    do {
        result = ::linkat(AT_FDCWD, entry.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW);
    } while (result != 0 && errno == EINTR);
    return result == 0 ? 0 : errno;
}

bool RemoveName(const std::string& path) { return ::unlink(path.c_str()) == 0; }

}  // namespace glimmerly::file_handle
