// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/file_status.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace glimmerly {
namespace {

// Answers questions about files by path: stat and access serve the simple ones, while the identity
// check opens both files and compares device and inode. The handle owns its descriptor and cannot
// be copied, since a copy would close the same number twice.
class ReadOnlyHandle {
public:
    // Without blocking: a FIFO's open would wait for a writer.
    explicit ReadOnlyHandle(const std::string& path) : fd_(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)) {}
    ~ReadOnlyHandle()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    ReadOnlyHandle(const ReadOnlyHandle&) = delete;
    ReadOnlyHandle& operator=(const ReadOnlyHandle&) = delete;

    bool identity(struct stat& st) const { return fd_ >= 0 && ::fstat(fd_, &st) == 0; }

private:
    int fd_;
};

}  // namespace

bool FileExists(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

bool FileWritable(const std::string& path) { return ::access(path.c_str(), W_OK) == 0; }

bool SameFileIdentity(const std::string& a, const std::string& b)
{
    const ReadOnlyHandle first(a);
    const ReadOnlyHandle second(b);
    struct stat sa {
    }, sb{};
    if (!first.identity(sa) || !second.identity(sb))
        return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

}  // namespace glimmerly
