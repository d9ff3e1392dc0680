// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/record_file.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

#include "platform/io_error.h"

namespace glimmerly {

// Writes the text to a neighbouring ".new" file and renames that over `path`, so a reader opening
// `path` finds the old record or the new one, not a half-written mix. A failure after the open
// removes the new file and throws, leaving the old record in place.
void ReplaceRecordFile(const std::string& path, const std::string& text)
{
    const std::string fresh = path + ".new";
    const int fd = ::open(fresh.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        throw IoError::openFailed(errno, path);
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // A write that returns 0 sets no errno, hence EIO.
            const int error = n < 0 ? errno : EIO;
            ::close(fd);
            ::unlink(fresh.c_str());
            throw IoError::fromErrno(error, path);
        }
        done += static_cast<std::size_t>(n);
    }
    if (::close(fd) != 0 || ::rename(fresh.c_str(), path.c_str()) != 0) {
        const int error = errno;
        ::unlink(fresh.c_str());
        throw IoError::fromErrno(error, path);
    }
}

}  // namespace glimmerly
