// SPDX-License-Identifier: GPL-3.0-or-later
// Name lookup and connection for dunrik; the socket-side form of SendAll.
#include "termclient/connection.h"

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>
#include <unistd.h>
#endif
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>

#include "termclient/send_queue.h"
#include "termclient/telnet_receive.h"
#include "termclient/terminal.h"

namespace {

#ifdef _WIN32
// Winsock 2 is started once, before the first lookup, and left running until the process ends.
void StartSockets()
{
    static const bool started = [] {
        WSADATA data{};
        return WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    (void)started;
}

// A socket handle is a small number on Windows as well, well within an int.
int ConnectOne(const addrinfo& address)
{
    const SOCKET sock =
        WSASocketW(address.ai_family, address.ai_socktype, address.ai_protocol, nullptr, 0, WSA_FLAG_NO_HANDLE_INHERIT);
    if (sock == INVALID_SOCKET)
        return -1;
    if (connect(sock, address.ai_addr, static_cast<int>(address.ai_addrlen)) == 0)
        return static_cast<int>(sock);
    closesocket(sock);
    return -1;
}

SOCKET SocketOf(int socket) { return static_cast<SOCKET>(socket); }
#else
void StartSockets() {}

int ConnectOne(const addrinfo& address)
{
    const int sock = socket(address.ai_family, address.ai_socktype | SOCK_CLOEXEC, address.ai_protocol);
    if (sock < 0)
        return -1;
    if (connect(sock, address.ai_addr, address.ai_addrlen) == 0)
        return sock;
    close(sock);
    return -1;
}
#endif

}  // namespace

unsigned PortNumber(const char* port)
{
    if (*port == '\0')
        return 0;
    if (std::all_of(port, port + std::strlen(port), [](char c) { return c >= '0' && c <= '9'; })) {
        // Leading zeros are fine; a number past 65535 is no port, however long it is.
        unsigned long value = 0;
        for (const char* c = port; *c != '\0'; ++c) {
            value = value * 10 + static_cast<unsigned long>(*c - '0');
            if (value > 65535)
                return 0;
        }
        return static_cast<unsigned>(value);
    }
    StartSockets();
    // Looked up before any thread starts, so the lookup's shared result is safe to read.
    const servent* service = getservbyname(port, "tcp");
    return service == nullptr ? 0 : ntohs(static_cast<std::uint16_t>(service->s_port));
}

TConnection ConnectToHost(const char* hostName, unsigned port)
{
    StartSockets();
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(port);
    if (getaddrinfo(hostName, service.c_str(), &hints, &found) != 0 || found == nullptr) {
        return {TConnectResult::crNoHost, -1};
    }
    TConnection connection;
    for (const addrinfo* address = found; address != nullptr; address = address->ai_next) {
        const int sock = ConnectOne(*address);
        if (sock >= 0) {
            connection = {TConnectResult::crConnected, sock};
            break;
        }
    }
    freeaddrinfo(found);
    return connection;
}

#ifdef _WIN32
// Windows raises no signal on a broken connection; one call moves at most an int's worth.
ssize_t SendSome(int socket, const unsigned char* bytes, std::size_t count)
{
    const int n = static_cast<int>(std::min<std::size_t>(count, 1u << 30));
    return send(SocketOf(socket), reinterpret_cast<const char*>(bytes), n, 0);
}

ssize_t ReceiveSome(int socket, unsigned char* bytes, std::size_t count)
{
    const int n = static_cast<int>(std::min<std::size_t>(count, 1u << 30));
    return recv(SocketOf(socket), reinterpret_cast<char*>(bytes), n, 0);
}
#else
ssize_t SendSome(int socket, const unsigned char* bytes, std::size_t count)
{
    ssize_t result = 0;
    do {
        result = send(socket, bytes, count, MSG_NOSIGNAL);
    } while (result < 0 && errno == EINTR);
    return result;
}

ssize_t ReceiveSome(int socket, unsigned char* bytes, std::size_t count)
{
    ssize_t result = 0;
    do {
        result = recv(socket, bytes, count, 0);
    } while (result < 0 && errno == EINTR);
    return result;
}
#endif

ssize_t SendAll(int socket, const unsigned char* bytes, std::size_t count)
{
    return SendAll([socket](const unsigned char* b, std::size_t n) { return SendSome(socket, b, n); }, bytes, count);
}

static_assert(kSendQueueLimit == 64 * 1024, "kGivenUpMessage names the limit");

void GiveUpConnection() { ExitProgramSaying(1, kGivenUpMessage); }
