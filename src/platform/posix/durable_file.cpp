// SPDX-License-Identifier: GPL-3.0-or-later
// WriteNewFileDurably and friends: open(O_EXCL), write, fsync, and fsync of
// the folder opened with O_DIRECTORY, as a database commits its log.
#include "platform/durable_file.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/io_error.h"

namespace glimmerly {
namespace {

std::string FolderOf(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

void WriteAll(int fd, std::span<const std::uint8_t> bytes, const std::string& path)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        // A write that takes nothing sets no errno, so it is reported as a full disk instead of
        // looping forever.
        if (n <= 0)
            throw IoError::fromErrno(n < 0 ? errno : ENOSPC, path);
        done += static_cast<std::size_t>(n);
    }
}

void SyncFd(int fd, const std::string& path)
{
    while (::fsync(fd) != 0) {
        if (errno != EINTR)
            throw IoError::fromErrno(errno, path);
    }
}

}  // namespace

void SyncFolderOf(const std::string& path)
{
    const std::string folder = FolderOf(path);
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        throw IoError::fromErrno(errno, folder);
    const int result = ::fsync(fd);
    // Saved before close, which may overwrite errno.
    const int err = errno;
    ::close(fd);
    if (result != 0 && err != EINVAL)  // a file system that cannot flush folders has nothing to flush
        throw IoError::fromErrno(err, folder);
}

namespace {

void WriteNew(const std::string& path, std::span<const std::uint8_t> bytes, unsigned mode, bool flush)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, static_cast<mode_t>(mode & 0777));
    if (fd < 0)
        throw IoError::openFailed(errno, path);
    try {
        WriteAll(fd, bytes, path);
        if (flush)
            SyncFd(fd, path);
    } catch (...) {
        ::close(fd);
        ::unlink(path.c_str());
        throw;
    }
    // The umask may have narrowed the mode, never widened it; a mode the
    // caller narrowed on purpose is set as asked.
    if (::fchmod(fd, static_cast<mode_t>(mode & 0777)) != 0) {
        const int err = errno;
        ::close(fd);
        ::unlink(path.c_str());
        throw IoError::fromErrno(err, path);
    }
    if (::close(fd) != 0 && errno != EINTR) {
        const int err = errno;
        ::unlink(path.c_str());
        throw IoError::fromErrno(err, path);
    }
    if (flush)
        SyncFolderOf(path);
}

}  // namespace

void WriteNewFileDurably(const std::string& path, std::span<const std::uint8_t> bytes, unsigned mode)
{
    WriteNew(path, bytes, mode, true);
}

void WriteNewFile(const std::string& path, std::span<const std::uint8_t> bytes, unsigned mode)
{
    WriteNew(path, bytes, mode, false);
}

void SyncFileSystemOf(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw IoError::fromErrno(errno, path);
    const int result = ::syncfs(fd);
    const int err = errno;
    ::close(fd);
    if (result != 0)
        throw IoError::fromErrno(err, path);
}

std::optional<std::vector<std::uint8_t>> ReadFileIfPresent(const std::string& path)
{
    // O_NONBLOCK keeps the open from waiting for a writer when the name is a FIFO; the fstat check
    // then refuses it.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        if (errno == ENOENT)
            return std::nullopt;
        throw IoError::openFailed(errno, path);
    }
    std::vector<std::uint8_t> bytes;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        throw IoError::notRegular("not a file", path);
    }
    bytes.resize(static_cast<std::size_t>(st.st_size));
    std::size_t done = 0;
    for (;;) {
        // The size from fstat is only a first guess, as the file may grow meanwhile. A full buffer
        // must be enlarged before reading, since a read of zero bytes returns 0 and would pass for
        // the end. A 10-byte file fills the buffer, which grows to 4106; the next read returns 0
        // and the result is cut back to 10.
        if (done == bytes.size())
            bytes.resize(bytes.size() + 4096);
        const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            const int err = errno;
            ::close(fd);
            throw IoError::fromErrno(err, path);
        }
        if (n == 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
    bytes.resize(done);
    return bytes;
}

void RemoveFileDurably(const std::string& path)
{
    // A name already gone is no error, and the folder is still flushed, so a call repeated after a
    // failed flush can complete the removal.
    if (::unlink(path.c_str()) != 0 && errno != ENOENT)
        throw IoError::fromErrno(errno, path);
    SyncFolderOf(path);
}

MemoryFile::MemoryFile(const std::string& text)
{
    fd_ = ::memfd_create("glimmerly", MFD_CLOEXEC);
    if (fd_ < 0)
        throw IoError::fromErrno(errno, "memfd");
    const auto* data = reinterpret_cast<const std::uint8_t*>(text.data());
    try {
        WriteAll(fd_, std::span(data, text.size()), "memfd");
    } catch (...) {
        ::close(fd_);
        throw;
    }
}

MemoryFile::MemoryFile(std::int64_t size)
{
    fd_ = ::memfd_create("glimmerly", MFD_CLOEXEC);
    if (fd_ < 0)
        throw IoError::fromErrno(errno, "memfd");
    if (::ftruncate(fd_, static_cast<off_t>(size)) != 0) {
        const int err = errno;
        ::close(fd_);
        throw IoError::fromErrno(err, "memfd");
    }
}

std::int64_t MemoryFile::size() const
{
    struct stat st {};
    if (::fstat(fd_, &st) != 0)
        throw IoError::fromErrno(errno, "memfd");
    return static_cast<std::int64_t>(st.st_size);
}

void MemoryFile::readAt(std::int64_t offset, std::span<std::uint8_t> buf) const
{
    std::size_t done = 0;
    while (done < buf.size()) {
        const ssize_t n =
            ::pread(fd_, buf.data() + done, buf.size() - done, static_cast<off_t>(offset) + static_cast<off_t>(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throw IoError::fromErrno(errno, "memfd");
        if (n == 0)
            throw IoError::readBeyondEnd("memfd");
        done += static_cast<std::size_t>(n);
    }
}

void MemoryFile::writeAt(std::int64_t offset, std::span<const std::uint8_t> bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::pwrite(fd_, bytes.data() + done, bytes.size() - done,
                                   static_cast<off_t>(offset) + static_cast<off_t>(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            throw IoError::fromErrno(n < 0 ? errno : ENOSPC, "memfd");
        done += static_cast<std::size_t>(n);
    }
}

std::vector<std::pair<std::int64_t, std::int64_t>> MemoryFile::writtenRanges(std::int64_t from, std::int64_t to) const
{
    std::vector<std::pair<std::int64_t, std::int64_t>> ranges;
    off_t at = static_cast<off_t>(from);
    while (at < static_cast<off_t>(to)) {
        const off_t data = ::lseek(fd_, at, SEEK_DATA);
        if (data < 0) {
            if (errno == ENXIO)
                break;  // no data from here to the end
            throw IoError::fromErrno(errno, "memfd");
        }
        if (data >= static_cast<off_t>(to))
            break;
        off_t hole = ::lseek(fd_, data, SEEK_HOLE);
        if (hole < 0)
            throw IoError::fromErrno(errno, "memfd");
        hole = std::min(hole, static_cast<off_t>(to));
        ranges.emplace_back(data, hole);
        at = hole;
    }
    return ranges;
}

MemoryFile::~MemoryFile()
{
    if (fd_ >= 0)
        ::close(fd_);
}

}  // namespace glimmerly
