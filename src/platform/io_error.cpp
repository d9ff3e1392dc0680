// SPDX-License-Identifier: GPL-3.0-or-later
// The run time's texts for failed file calls, and the errors that carry them.
#include "platform/io_error.h"

#include <cerrno>
#include <cstring>

#include "platform/text.h"

namespace glimmerly {

std::string IoErrorText(int err)
{
    switch (err) {
    case ENOENT:
    case ENOTDIR:
        return "File not found";
    case EACCES:
    case EPERM:
    case ETXTBSY:
        return "File access denied";
    case EROFS:
        // Not the user's rights: no one may write there.
        return "Read-only file system";
    case ENOSPC:
#ifdef EDQUOT  // no quotas on Windows: a quota reached is a full disk there
    case EDQUOT:
#endif
    case EFBIG:  // a file size limit reached behaves like a full disk for the user
        return "Disk full";
    default:
        return std::strerror(err);
    }
}

IoError IoError::fromErrno(int err, const std::string& path)
{
    return IoError(IoErrorText(err), path, Kind::Failed, err);
}

IoError IoError::openFailed(int err, const std::string& path)
{
    return IoError(IoErrorText(err), path, Kind::OpenFailed, err);
}

IoError IoError::readBeyondEnd(const std::string& path)
{
    return IoError("Read beyond end of file", path, Kind::EndOfFile);
}

IoError IoError::notRegular(const std::string& what, const std::string& path)
{
    return IoError("is " + what + ", not a regular file", path, Kind::NotRegular);
}

std::string IoErrorMessage(const IoError& error)
{
    if (error.path().empty())
        return error.what();
    return ShownName(error.path()) + ": " + error.what();
}

}  // namespace glimmerly
