// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/unix_socket.h"

#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace glimmerly {

// Probes for a listening stream server by really connecting to the path, then closing without
// sending anything; any failure gives false.
bool UnixSocketAccepts(const std::string& path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // One byte must stay zero as terminator: of Linux's 108, a path may fill 107.
    if (path.empty() || path.size() >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, path.data(), path.size());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    int rc = 0;
    do
        rc = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    while (rc != 0 && errno == EINTR);
    ::close(fd);
    return rc == 0;
}

}  // namespace glimmerly
