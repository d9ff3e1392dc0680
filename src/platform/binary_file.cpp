// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/binary_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

#include "platform/io_error.h"

namespace glimmerly {
namespace {

constexpr std::size_t kBlock = 65536;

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

// Opens an existing file that we read (and maybe write in place). A FIFO
// would block the open until someone writes it, and a FIFO or a device
// would feed us bytes for ever: the name is opened without blocking and
// refused unless it is a regular file; then reads block again as usual.
int openRegular(const std::string& path, int flags)
{
    const int fd = openChecked(path, flags | O_NONBLOCK);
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

std::size_t preadSome(int fd, const std::string& path, std::int64_t offset, std::span<std::uint8_t> buf)
{
    if (offset < 0)
        throw IoError::readBeyondEnd(path);
    std::size_t done = 0;
    while (done < buf.size()) {
        const ssize_t n = ::pread(fd, buf.data() + done, buf.size() - done,
                                  static_cast<off_t>(offset) + static_cast<off_t>(done));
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

void pwriteAll(int fd, const std::string& path, std::int64_t offset, std::span<const std::uint8_t> bytes)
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

void closeChecked(int& fd, const std::string& path)
{
    const int old = fd;
    fd = -1;
    if (old >= 0 && ::close(old) != 0 && errno != EINTR)
        throw IoError::fromErrno(errno, path);
}

void syncChecked(int fd, const std::string& path)
{
    int result;
    do {
        result = ::fsync(fd);
    } while (result != 0 && errno == EINTR);
    if (result != 0)
        throw IoError::fromErrno(errno, path);
}

}  // namespace

InputFile::InputFile(const std::string& path) : path_(path), fd_(openRegular(path, O_RDONLY)) {}

InputFile::~InputFile()
{
    if (fd_ >= 0)
        ::close(fd_);
}

bool InputFile::fromCache(std::int64_t offset, std::span<std::uint8_t> buf) const
{
    const auto end = offset + static_cast<std::int64_t>(buf.size());
    const auto cacheEnd = cacheStart_ + static_cast<std::int64_t>(cacheLength_);
    if (offset < cacheStart_ || end > cacheEnd)
        return false;
    std::memcpy(buf.data(), cache_.get() + (offset - cacheStart_), buf.size());
    return true;
}

void InputFile::readAt(std::int64_t offset, std::span<std::uint8_t> buf) const
{
    if (readSomeAt(offset, buf) != buf.size())
        throw IoError::readBeyondEnd(path_);
}

std::size_t InputFile::readSomeAt(std::int64_t offset, std::span<std::uint8_t> buf) const
{
    if (buf.empty() || offset < 0 || buf.size() > kBlock / 2)
        return preadSome(fd_, path_, offset, buf);
    if (fromCache(offset, buf))
        return buf.size();
    // Read the block ahead of a forward reader, or the one behind a backward one.
    const auto need = static_cast<std::int64_t>(buf.size());
    const bool backward = offset < lastMiss_;
    lastMiss_ = offset;
    cacheStart_ = backward ? std::max<std::int64_t>(0, offset + need - static_cast<std::int64_t>(kBlock)) : offset;
    if (!cache_)
        cache_ = std::make_unique_for_overwrite<std::uint8_t[]>(kBlock);
    cacheLength_ = 0;  // stays empty if the read below fails
    cacheLength_ = preadSome(fd_, path_, cacheStart_, std::span(cache_.get(), kBlock));
    if (fromCache(offset, buf))
        return buf.size();
    // The file ends inside the wanted range: hand out what there is.
    const auto have = std::max<std::int64_t>(0, cacheStart_ + static_cast<std::int64_t>(cacheLength_) - offset);
    const auto n = static_cast<std::size_t>(std::min(have, need));
    if (n > 0)
        std::memcpy(buf.data(), cache_.get() + (offset - cacheStart_), n);
    return n;
}

std::int64_t InputFile::size() const
{
    struct stat st {};
    if (::fstat(fd_, &st) != 0)
        throw IoError::fromErrno(errno, path_);
    return static_cast<std::int64_t>(st.st_size);
}

void InputFile::close() { closeChecked(fd_, path_); }

OutputFile::OutputFile(const std::string& path, bool exclusive)
    : path_(path), fd_(openChecked(path, O_WRONLY | O_CREAT | (exclusive ? O_EXCL : O_TRUNC), 0666))
{
}

std::optional<OutputFile> OutputFile::createNew(const std::string& path, int& err)
{
    int fd;
    do {
        fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        err = errno;
        return std::nullopt;
    }
    return OutputFile(path, fd);
}

std::optional<OutputFile> OutputFile::createUnnamed(const std::string& folder, const std::string& shownPath, int& err)
{
    int fd;
    do {
        fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        err = errno;
        return std::nullopt;
    }
    return OutputFile(shownPath, fd);
}

OutputFile::OutputFile(OutputFile&& other) noexcept
    : path_(std::move(other.path_)), fd_(other.fd_), position_(other.position_), buffer_(std::move(other.buffer_)),
      base_(other.base_), lo_(other.lo_), hi_(other.hi_)
{
    other.fd_ = -1;
}

OutputFile::~OutputFile()
{
    if (fd_ >= 0)
        ::close(fd_);
}

void OutputFile::write(std::span<const std::uint8_t> bytes)
{
    writeAt(position_, bytes);
    position_ += static_cast<std::int64_t>(bytes.size());
}

void OutputFile::writeAt(std::int64_t offset, std::span<const std::uint8_t> bytes)
{
    const auto n = static_cast<std::int64_t>(bytes.size());
    if (bytes.size() > kBlock) {
        flush();
        pwriteAll(fd_, path_, offset, bytes);
        return;
    }
    // The pending bytes grow at either end while the writes touch them and
    // stay inside the buffer; anything else starts a new run in its middle.
    const auto lo = base_ + static_cast<std::int64_t>(lo_);
    const auto hi = base_ + static_cast<std::int64_t>(hi_);
    const bool touches = lo_ < hi_ && offset <= hi && offset + n >= lo;
    const bool fits = offset >= base_ && offset + n <= base_ + static_cast<std::int64_t>(buffer_.size());
    if (!touches || !fits) {
        flush();
        buffer_.resize(2 * kBlock);
        base_ = offset - static_cast<std::int64_t>(kBlock);
    }
    const auto at = static_cast<std::size_t>(offset - base_);
    std::memcpy(buffer_.data() + at, bytes.data(), bytes.size());
    if (lo_ == hi_) {
        lo_ = at;
        hi_ = at + bytes.size();
    } else {
        lo_ = std::min(lo_, at);
        hi_ = std::max(hi_, at + bytes.size());
    }
}

void OutputFile::flush()
{
    if (lo_ == hi_)
        return;
    const auto start = base_ + static_cast<std::int64_t>(lo_);
    const std::span<const std::uint8_t> pending(buffer_.data() + lo_, hi_ - lo_);
    lo_ = hi_ = 0;
    pwriteAll(fd_, path_, start, pending);
}

void OutputFile::syncAndClose()
{
    flush();
    syncChecked(fd_, path_);
    closeChecked(fd_, path_);
}

void OutputFile::sync()
{
    flush();
    syncChecked(fd_, path_);
}

void OutputFile::close()
{
    flush();
    closeChecked(fd_, path_);
}

UpdateFile::UpdateFile(const std::string& path) : path_(path), fd_(openRegular(path, O_RDWR)) {}

UpdateFile::~UpdateFile()
{
    if (fd_ >= 0)
        ::close(fd_);
}

void UpdateFile::readAt(std::int64_t offset, std::span<std::uint8_t> buf) const
{
    if (preadSome(fd_, path_, offset, buf) != buf.size())
        throw IoError::readBeyondEnd(path_);
}

void UpdateFile::writeAt(std::int64_t offset, std::span<const std::uint8_t> bytes)
{
    pwriteAll(fd_, path_, offset, bytes);
}

void UpdateFile::syncAndClose()
{
    syncChecked(fd_, path_);
    closeChecked(fd_, path_);
}

}  // namespace glimmerly
