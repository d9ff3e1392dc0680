// SPDX-License-Identifier: GPL-3.0-or-later
// The folder swap: mkdtemp beside the target, renameat2(RENAME_EXCHANGE)
// over it, and the parent flushed, as the file writers flush theirs.
#include "platform/folder_swap.h"

#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "platform/durable_file.h"
#include "platform/io_error.h"
#include "platform/paths.h"

namespace glimmerly {

std::string MakeFolderBeside(const std::string& target)
{
    std::string pattern = FolderOf(target) + "/." + BaseNameOf(target) + ".XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (::mkdtemp(buffer.data()) == nullptr)
        throw IoError::fromErrno(errno, target);
    std::string made(buffer.data());
    if (::chmod(made.c_str(), 0755) != 0) {
        const int error = errno;
        ::rmdir(made.c_str());
        throw IoError::fromErrno(error, target);
    }
    return made;
}

void PutFolderInPlace(const std::string& fresh, const std::string& target)
{
    if (::renameat2(AT_FDCWD, fresh.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) {
        SyncFolderOf(target);
        return;
    }
    if (errno != EEXIST)
        throw IoError::fromErrno(errno, target);
    if (::renameat2(AT_FDCWD, fresh.c_str(), AT_FDCWD, target.c_str(), RENAME_EXCHANGE) != 0)
        throw IoError::fromErrno(errno, target);
    SyncFolderOf(target);
    RemoveFlatFolder(fresh);
}

void RemoveFlatFolder(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT)
            return;
        throw IoError::fromErrno(errno, path);
    }
    DIR* dir = ::fdopendir(fd);
    if (dir == nullptr) {
        const int error = errno;
        ::close(fd);
        throw IoError::fromErrno(error, path);
    }
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
    }
    int error = 0;
    std::string failed;
    for (const std::string& name : names) {
        // A folder within is not ours to empty: unlinkat without AT_REMOVEDIR
        // refuses it with EISDIR, and the removal stops there.
        if (::unlinkat(::dirfd(dir), name.c_str(), 0) != 0 && errno != ENOENT) {
            error = errno;
            failed = name;
            break;
        }
    }
    ::closedir(dir);
    if (error != 0)
        throw IoError::fromErrno(error, path + "/" + failed);
    if (::rmdir(path.c_str()) != 0 && errno != ENOENT)
        throw IoError::fromErrno(errno, path);
    SyncFolderOf(path);
}

bool NameTaken(const std::string& path)
{
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

bool IsRealFolder(const std::string& path)
{
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

HeldFolder::HeldFolder(const std::string& path)
{
    fd_ = ::open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd_ < 0)
        throw IoError::fromErrno(errno, path);
}

HeldFolder::~HeldFolder() { ::close(fd_); }

bool RunningAsRoot() { return ::geteuid() == 0; }

}  // namespace glimmerly
