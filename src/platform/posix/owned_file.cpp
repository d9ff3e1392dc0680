// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/owned_file.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "platform/io_error.h"

namespace glimmerly {
namespace {

FileIdentity FromStat(const struct stat& st)
{
    FileIdentity id;
    id.device = static_cast<std::uint64_t>(st.st_dev);
    id.inode = static_cast<std::uint64_t>(st.st_ino);
    id.owner = st.st_uid;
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

std::optional<ExaminedFile> ExamineFile(const std::string& path, std::int64_t maxBytes)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY);
    if (fd < 0) {
        if (errno == ENOENT)
            return std::nullopt;
        if (errno == ELOOP)
            throw IoError("is a symbolic link", path, IoError::Kind::NotRegular);
        throw IoError::openFailed(errno, path);
    }
    ExaminedFile file;
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        const int err = errno;
        ::close(fd);
        throw IoError::fromErrno(err, path);
    }
    file.identity = FromStat(st);
    if (file.identity.regular) {
        const std::int64_t wanted = std::max<std::int64_t>(0, std::min(maxBytes, file.identity.size));
        file.head.resize(static_cast<std::size_t>(wanted));
        std::size_t done = 0;
        while (done < file.head.size()) {
            const ssize_t n = ::pread(fd, file.head.data() + done, file.head.size() - done, static_cast<off_t>(done));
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
        file.head.resize(done);
    }
    ::close(fd);
    return file;
}

}  // namespace glimmerly
