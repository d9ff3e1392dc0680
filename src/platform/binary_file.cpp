#include "platform/binary_file.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

#include "platform/io_error.h"

namespace glimmerly {
namespace {

int openChecked(const std::string& path, int flags, mode_t mode = 0)
{
    int fd;
    do {
        fd = ::open(path.c_str(), flags | O_CLOEXEC, mode);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        throw IoError::fromErrno(errno, path);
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
    if (::fsync(fd) != 0)
        throw IoError::fromErrno(errno, path);
}

}  // namespace

InputFile::InputFile(const std::string& path) : path_(path), fd_(openChecked(path, O_RDONLY)) {}

InputFile::~InputFile()
{
    if (fd_ >= 0)
        ::close(fd_);
}

void InputFile::readAt(std::int64_t offset, std::span<std::uint8_t> buf) const
{
    if (preadSome(fd_, path_, offset, buf) != buf.size())
        throw IoError::readBeyondEnd(path_);
}

std::size_t InputFile::readSomeAt(std::int64_t offset, std::span<std::uint8_t> buf) const
{
    return preadSome(fd_, path_, offset, buf);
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

OutputFile::OutputFile(OutputFile&& other) noexcept
    : path_(std::move(other.path_)), fd_(other.fd_), position_(other.position_)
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
    pwriteAll(fd_, path_, position_, bytes);
    position_ += static_cast<std::int64_t>(bytes.size());
}

void OutputFile::writeAt(std::int64_t offset, std::span<const std::uint8_t> bytes)
{
    pwriteAll(fd_, path_, offset, bytes);
}

void OutputFile::syncAndClose()
{
    syncChecked(fd_, path_);
    closeChecked(fd_, path_);
}

void OutputFile::close() { closeChecked(fd_, path_); }

UpdateFile::UpdateFile(const std::string& path) : path_(path), fd_(openChecked(path, O_RDWR)) {}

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
