// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/io_error.h"

#include <cerrno>
#include <cstring>

namespace glimmerly {

std::string IoErrorText(int err)
{
    switch (err) {
    case ENOENT:
    case ENOTDIR:
        return "File not found";
    case EACCES:
    case EPERM:
    case EROFS:
    case ETXTBSY:
        return "File access denied";
    case ENOSPC:
    case EDQUOT:
    case EFBIG:  // a file size limit reached behaves like a full disk for the user
        return "Disk full";
    default:
        return std::strerror(err);
    }
}

IoError IoError::fromErrno(int err, const std::string& path) { return IoError(IoErrorText(err), path); }

IoError IoError::readBeyondEnd(const std::string& path) { return IoError("Read beyond end of file", path); }

}  // namespace glimmerly
