// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/owned_file.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <utility>

#include "platform/file_handle.h"
#include "platform/io_error.h"

namespace glimmerly {
namespace {

// Opens files and takes their metadata with fstat on the open descriptor, so that the facts belong
// to the file being read even if the path is later given to another. ExamineFile refuses a final
// symbolic link and hands descriptor and identity to an ExaminedFile, which owns the descriptor
// until it is destroyed or moved from. IdentityOfPath follows links and keeps nothing open, while
// IdentityOfOpenFile leaves the descriptor to its caller.
FileIdentity FromStat(const struct stat& st)
{
    FileIdentity id;
    id.device = static_cast<std::uint64_t>(st.st_dev);
    id.inode = static_cast<std::uint64_t>(st.st_ino);
    id.owner = st.st_uid;
    id.group = st.st_gid;
    id.mode = st.st_mode & 07777;
    id.size = static_cast<std::int64_t>(st.st_size);
    id.regular = S_ISREG(st.st_mode);
    return id;
}

}  // namespace

FileIdentity IdentityOfOpenFile(int fd, const std::string& path)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        throw IoError::fromErrno(errno, path);
    return FromStat(st);
}

// Failure to open and failure to stat both come back as nullopt, so an unreadable file looks the
// same as an absent one here.
std::optional<FileIdentity> IdentityOfPath(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return std::nullopt;
    struct stat st {};
    const bool ok = ::fstat(fd, &st) == 0;
    ::close(fd);
    if (!ok)
        return std::nullopt;
    return FromStat(st);
}

unsigned CurrentUserId() { return ::geteuid(); }

ExaminedFile::ExaminedFile(int fd, const std::string& path, const FileIdentity& identity)
    : fd_(fd), path_(path), identity_(identity)
{
}

ExaminedFile::~ExaminedFile()
{
    if (fd_ >= 0)
        ::close(fd_);
}

ExaminedFile::ExaminedFile(ExaminedFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), path_(std::move(other.path_)), identity_(other.identity_)
{
}

// Swapping leaves this object's former descriptor in `other`, whose destructor closes it.
ExaminedFile& ExaminedFile::operator=(ExaminedFile&& other) noexcept
{
    std::swap(fd_, other.fd_);
    std::swap(path_, other.path_);
    std::swap(identity_, other.identity_);
    return *this;
}

// With a recorded size of 100, offset 90 and maxBytes 50 the buffer is 10 bytes; offset 120 gives
// -20, raised to 0. The second resize cuts it to what was really read.
std::vector<std::uint8_t> ExaminedFile::readAt(std::int64_t offset, std::int64_t maxBytes) const
{
    std::vector<std::uint8_t> bytes;
    if (!identity_.regular || offset < 0)
        return bytes;
    // The size it had when opened bounds the buffer; a file grown since
    // gives no more than that.
    bytes.resize(static_cast<std::size_t>(std::max<std::int64_t>(0, std::min(maxBytes, identity_.size - offset))));
    bytes.resize(file_handle::ReadSomeAt(fd_, path_, offset, bytes));
    return bytes;
}

std::optional<ExaminedFile> ExamineFile(const std::string& path)
{
    // O_NONBLOCK keeps a FIFO without a writer from stalling the open.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY);
    if (fd < 0) {
        if (errno == ENOENT)
            return std::nullopt;
        if (errno == ELOOP)
            throw IoError("is a symbolic link", path, IoError::Kind::NotRegular);
        throw IoError::openFailed(errno, path);
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        // Saved first, because close may overwrite errno.
        const int err = errno;
        ::close(fd);
        throw IoError::fromErrno(err, path);
    }
    return ExaminedFile(fd, path, FromStat(st));
}

}  // namespace glimmerly
