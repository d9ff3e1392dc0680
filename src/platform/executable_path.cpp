/*
 * Asks the kernel where the running program lives and what this process may write, reporting
 * failures as "" or false.
 */
#include "platform/executable_path.h"

#include <climits>
#include <unistd.h>

namespace glimmerly {

std::string ExecutablePath()
{
    char buf[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0)
        return {};
    // readlink adds no terminating null, so the length has to come from n.
    return std::string(buf, static_cast<std::size_t>(n));
}

bool FolderWritable(const std::string& folder) { return ::access(folder.c_str(), W_OK | X_OK) == 0; }

bool FileWritable(const std::string& path) { return ::access(path.c_str(), W_OK) == 0; }

}  // namespace glimmerly
