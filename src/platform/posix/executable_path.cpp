// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/executable_path.h"

#include <climits>
#include <unistd.h>

namespace glimmerly {

// Asks the kernel through /proc/self/exe for the running program's path; failure gives an empty
// string.
std::string ExecutablePath()
{
    char buf[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0)
        return {};
    // readlink writes no terminating zero, so the length has to come from n.
    return std::string(buf, static_cast<std::size_t>(n));
}

}  // namespace glimmerly
