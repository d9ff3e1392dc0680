// SPDX-License-Identifier: GPL-3.0-or-later
// The scripted loopback host of the dunrik tests.
#include "loopback_host.h"

#include <linux/sockios.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// Never returns a negative number, because poll takes a negative timeout as "wait forever". The
// cast cuts fractions off, so 0.9 ms left already counts as 0.
int MillisecondsLeft(Clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

// True means the next accept or recv will not block, not that bytes have arrived: poll also
// reports a hangup or an error here. Poll skips a negative fd, so without a connection this waits
// out the timeout and returns false.
bool ReadableWithin(int fd, int timeoutMs)
{
    pollfd ready{fd, POLLIN, 0};
    return poll(&ready, 1, timeoutMs) > 0;
}

// The bytes waiting unread in the receive queue of the connected socket on localPort that talks
// to remotePort, as the kernel's TCP tables say; -1 when there is no such socket.
long ReceiveQueueOf(int localPort, int remotePort)
{
    // A client that reached the host through an IPv6 socket is listed only in the second table, so
    // both are searched.
    for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        std::ifstream lines(table);
        std::string line;
        std::getline(lines, line);  // the column names
        while (std::getline(lines, line)) {
            std::istringstream fields(line);
            std::string slot, local, remote, state, queues;
            fields >> slot >> local >> remote >> state >> queues;
            // Addresses are written as hex, with the port after the last colon: "0100007F:0017"
            // gives 0x17, which is 23.
            const auto portOf = [](const std::string& address) {
                return std::stoi(address.substr(address.rfind(':') + 1), nullptr, 16);
            };
            // The host's own end of the connection is listed too, with the two ports swapped, so
            // comparing both ports in this order picks the client's end.
            if (local.empty() || remote.empty() || portOf(local) != localPort || portOf(remote) != remotePort)
                continue;
            // The field holds the send queue, a colon and the receive queue, both in hex:
            // "00000000:0000001A" means 26 unread bytes.
            return std::stol(queues.substr(queues.find(':') + 1), nullptr, 16);
        }
    }
    return -1;
}

}  // namespace

// Reports errors through failure_ instead of throwing, so a test has to look at Failure() before
// it relies on the host.
LoopbackHost::LoopbackHost(int family, int port) : port_(port)
{
    listener_ = socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener_ < 0) {
        failure_ = std::string("socket: ") + std::strerror(errno);
        return;
    }
    const int on = 1;
    // Lets a new host bind the port while connections of an earlier one still linger in TIME_WAIT;
    // without it, tests run one after another could fail to listen.
    setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    int bound = -1;
    if (family == AF_INET6) {
        setsockopt(listener_, IPPROTO_IPV6, IPV6_V6ONLY, &on, sizeof on);
        sockaddr_in6 address{};
        address.sin6_family = AF_INET6;
        address.sin6_port = htons(static_cast<std::uint16_t>(port));
        address.sin6_addr = in6addr_loopback;
        bound = bind(listener_, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    } else {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bound = bind(listener_, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    }
    if (bound != 0 || listen(listener_, 4) != 0) {
        failure_ = "listening on loopback port " + std::to_string(port) + ": " + std::strerror(errno);
    }
}

LoopbackHost::~LoopbackHost()
{
    Close();
    if (listener_ >= 0)
        close(listener_);
}

bool LoopbackHost::Accept(int timeoutMs)
{
    // After a failed constructor this returns at once instead of waiting for a client that cannot
    // come.
    if (!failure_.empty() || !ReadableWithin(listener_, timeoutMs))
        return false;
    connection_ = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    return connection_ >= 0;
}

int LoopbackHost::PeerPort() const
{
    sockaddr_storage peer{};
    socklen_t length = sizeof peer;
    if (connection_ < 0 || getpeername(connection_, reinterpret_cast<sockaddr*>(&peer), &length) != 0)
        return -1;
    if (peer.ss_family == AF_INET6)
        return ntohs(reinterpret_cast<const sockaddr_in6*>(&peer)->sin6_port);
    return ntohs(reinterpret_cast<const sockaddr_in*>(&peer)->sin_port);
}

std::size_t LoopbackHost::Unread() const
{
    int unread = 0;
    if (connection_ < 0 || ioctl(connection_, FIONREAD, &unread) != 0)
        return 0;
    return static_cast<std::size_t>(unread);
}

// Asks the kernel about both ends once a millisecond. The host's side has to be looked at first:
// bytes still on their way are in the host's send queue, and an empty receive queue at the client
// would prove nothing yet. The client's queue can be read only because the client runs in the same
// network namespace. Even a timeout of 0 makes one check.
bool LoopbackHost::WaitUntilRead(int timeoutMs) const
{
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    const int clientPort = PeerPort();
    for (;;) {
        int unsent = 0;
        // Nothing left on our side, and nothing unread on the client's.
        if (connection_ >= 0 && ioctl(connection_, SIOCOUTQ, &unsent) == 0 && unsent == 0 &&
            ReceiveQueueOf(clientPort, port_) == 0)
            return true;
        if (MillisecondsLeft(deadline) == 0)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

int LoopbackHost::TakeConnection()
{
    const int taken = connection_;
    // From here the caller owns the descriptor; clearing the member keeps Close and the destructor
    // from closing it a second time.
    connection_ = -1;
    return taken;
}

bool LoopbackHost::Send(const std::string& bytes, int timeoutMs)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        pollfd ready{connection_, POLLOUT, 0};
        if (poll(&ready, 1, MillisecondsLeft(deadline)) <= 0)
            return false;
        // MSG_NOSIGNAL turns a write to a closed connection into an error instead of a SIGPIPE
        // that would end the test program. MSG_DONTWAIT makes send take what fits and return, so
        // the deadline stays with poll.
        const ssize_t result = send(connection_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        // Neither error says anything about the connection, so the loop goes back to poll with the
        // time that is left.
        if (result < 0 && (errno == EAGAIN || errno == EINTR))
            continue;
        if (result <= 0)
            return false;
        sent += static_cast<std::size_t>(result);
    }
    return true;
}

void LoopbackHost::CloseWrite()
{
    if (connection_ >= 0)
        shutdown(connection_, SHUT_WR);
}

// May be called repeatedly, and the destructor calls it again; resetting the member makes later
// calls do nothing.
void LoopbackHost::Close()
{
    if (connection_ >= 0)
        close(connection_);
    connection_ = -1;
}

void LoopbackHost::Reset()
{
    if (connection_ < 0)
        return;
    // Lingering switched on with a time of zero makes close drop unsent data and send a reset
    // instead of the normal end of stream, so it must be set before Close.
    const linger abort{1, 0};
    setsockopt(connection_, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
    Close();
}

// Can return more than count, since each recv takes up to 4096 bytes, and less after a close or a
// timeout, so callers must check the size. One deadline covers all rounds together.
std::string LoopbackHost::ReceiveAtLeast(std::size_t count, int timeoutMs)
{
    std::string received;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (received.size() < count && ReadableWithin(connection_, MillisecondsLeft(deadline))) {
        char buffer[4096];
        const ssize_t got = recv(connection_, buffer, sizeof buffer, 0);
        if (got <= 0)
            break;
        received.append(buffer, static_cast<std::size_t>(got));
    }
    return received;
}

std::string LoopbackHost::ReceiveUntilClosed(bool& closedByClient, int timeoutMs)
{
    std::string received;
    closedByClient = false;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (ReadableWithin(connection_, MillisecondsLeft(deadline))) {
        char buffer[4096];
        const ssize_t got = recv(connection_, buffer, sizeof buffer, 0);
        // Zero is an orderly close and a negative result an error such as a reset; both count as
        // closed by the client. Only running out of time leaves the flag false.
        if (got <= 0) {
            closedByClient = true;
            break;
        }
        received.append(buffer, static_cast<std::size_t>(got));
    }
    return received;
}

std::string Bytes(std::initializer_list<int> values)
{
    std::string bytes;
    for (const int value : values)
        bytes.push_back(static_cast<char>(static_cast<unsigned char>(value)));
    return bytes;
}
