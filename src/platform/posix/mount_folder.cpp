// SPDX-License-Identifier: GPL-3.0-or-later
// mkdtemp, stat and access for the mount of a served disk image.
#include "platform/mount_folder.h"

#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace glimmerly {

// Prepares and inspects the folders, sockets and files around a mount, mostly through single
// system calls. Functions that create a folder hand back errno, with 0 for success; the checks
// answer only yes or no, and removal reports nothing.
std::string MakePrivateFolder(const std::string& parent, const std::string& prefix, int& error)
{
    const std::string pattern = (parent.empty() || parent.back() == '/' ? parent : parent + "/") + prefix + "XXXXXX";
    // mkdtemp overwrites the six X characters in place, so it needs a writable, zero-terminated
    // copy.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (::mkdtemp(name.data()) == nullptr) {
        error = errno;
        return "";
    }
    error = 0;
    return name.data();
}

int MakeFolderOnly(const std::string& path) { return ::mkdir(path.c_str(), 0700) == 0 ? 0 : errno; }

bool IsFolderOfOurs(const std::string& path)
{
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid();
}

void RemoveQuietly(const std::string& path)
{
    // unlink does not remove a folder, so its failure leads on to rmdir, which takes only an empty
    // one.
    if (::unlink(path.c_str()) != 0)
        ::rmdir(path.c_str());
}

std::size_t UnixSocketPathMax() { return sizeof(sockaddr_un{}.sun_path) - 1; }

bool IsSocket(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
}

bool IsMountedFileBelow(const std::string& file, const std::string& folder)
{
    struct stat f {};
    struct stat d {};
    return ::stat(file.c_str(), &f) == 0 && ::stat(folder.c_str(), &d) == 0 && S_ISREG(f.st_mode) &&
           f.st_dev != d.st_dev;
}

bool IsDeadMount(const std::string& path)
{
    struct stat st {};
    // ENOTCONN is what stat gives for a FUSE mount whose serving process is gone.
    return ::stat(path.c_str(), &st) != 0 && errno == ENOTCONN;
}

bool ProgramOnPath(const std::string& program)
{
    const char* path = std::getenv("PATH");
    const std::string dirs = path ? path : "/usr/bin:/bin";
    std::size_t start = 0;
    // With "/usr/bin:/bin" the pieces start at 0 and 9; start then becomes 14, past the size of
    // 13, and the loop ends.
    while (start <= dirs.size()) {
        std::size_t end = dirs.find(':', start);
        if (end == std::string::npos)
            end = dirs.size();
        const std::string dir = dirs.substr(start, end - start);
        if (!dir.empty() && ::access((dir + "/" + program).c_str(), X_OK) == 0)
            return true;
        start = end + 1;
    }
    return false;
}

bool CanReadAndWrite(const std::string& path) { return ::access(path.c_str(), R_OK | W_OK) == 0; }

}  // namespace glimmerly
