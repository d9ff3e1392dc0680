// SPDX-License-Identifier: GPL-3.0-or-later
// Whether a program listens on a Unix socket: a display server's socket
// left behind by a server that is gone is still there as a file.
#pragma once

#include <string>

namespace glimmerly {

// True when a stream connection to the Unix socket at `path` is accepted
// (the connection is closed at once); false for no socket, a dead one, or
// a path too long for a socket's address.
bool UnixSocketAccepts(const std::string& path);

}  // namespace glimmerly
