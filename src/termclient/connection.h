// SPDX-License-Identifier: GPL-3.0-or-later
// dunrik's connection to the host: the port, name lookup, connecting over IPv6 or IPv4, and sending over the socket
// without ever raising SIGPIPE.
#pragma once

#include <sys/types.h>
#include <cstddef>

inline constexpr unsigned kTelnetPort = 23;

// Said on standard error when the host has left so much unread that dunrik gives up.
inline constexpr const char* kGivenUpMessage =
    "Connection given up: the host stopped reading (64 KiB waiting to be sent)";

enum class TConnectResult { crConnected, crNoHost, crNoConnection };

struct TConnection {
    TConnectResult Result = TConnectResult::crNoConnection;
    int Socket = -1;
};

// The port named on the command line, as a number from 1 to 65535: digits, or a TCP service
// name from the system's services list ("telnet" is 23). 0 when it is neither.
unsigned PortNumber(const char* port);

// Resolves hostName and tries every address the resolver gives, in its order, until one
// accepts a connection on port (1 to 65535).
TConnection ConnectToHost(const char* hostName, unsigned port);

// One receive call: the count received, 0 when the host has closed, -1 on a failure.
ssize_t ReceiveSome(int socket, unsigned char* bytes, std::size_t count);

// One send call on the socket (a broken connection gives -1, not a signal).
ssize_t SendSome(int socket, const unsigned char* bytes, std::size_t count);

// Sends all bytes, looping over partial sends; returns count, or the 0 or -1 that stopped it.
ssize_t SendAll(int socket, const unsigned char* bytes, std::size_t count);

// Ends dunrik with status 1 and kGivenUpMessage, the terminal restored.
[[noreturn]] void GiveUpConnection();
