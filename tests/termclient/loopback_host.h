// SPDX-License-Identifier: GPL-3.0-or-later
// A scripted telnet host for the dunrik tests: listens on a loopback port, accepts dunrik's
// connection, sends the test's bytes and records what dunrik sends back. Every wait is bounded.
#pragma once

#include <sys/socket.h>
#include <initializer_list>
#include <string>

inline constexpr int kWaitMilliseconds = 5000;

class LoopbackHost {
public:
    // family AF_INET listens on 127.0.0.1, AF_INET6 on ::1 only.
    explicit LoopbackHost(int family = AF_INET, int port = 23);
    ~LoopbackHost();
    LoopbackHost(const LoopbackHost&) = delete;
    LoopbackHost& operator=(const LoopbackHost&) = delete;

    // Empty when the host listens, else why not.
    const std::string& Failure() const { return failure_; }
    bool Accept(int timeoutMs = kWaitMilliseconds);
    // The client's port on the accepted connection, or -1.
    int PeerPort() const;
    // Bytes the client sent that the host has not read yet.
    std::size_t Unread() const;
    // The accepted connection; handing it to a daemon leaves the host without it.
    int TakeConnection();
    // Sends all bytes; false when the connection fails or the client stops taking them in time.
    bool Send(const std::string& bytes, int timeoutMs = kWaitMilliseconds);
    // Waits until the client has read everything sent so far, so that what is sent next comes
    // to it in a receive of its own; false when that did not happen in time.
    bool WaitUntilRead(int timeoutMs = kWaitMilliseconds) const;
    // Half-closes the connection: the client sees the host close it.
    void CloseWrite();
    void Close();
    // Aborts the connection: the client's next receive fails (connection reset).
    void Reset();
    // Receives until the client has sent at least count bytes, closes, or the time is up.
    std::string ReceiveAtLeast(std::size_t count, int timeoutMs = kWaitMilliseconds);
    // Receives until the client closes; closedByClient tells whether it did in time.
    std::string ReceiveUntilClosed(bool& closedByClient, int timeoutMs = kWaitMilliseconds);

private:
    int port_ = 23;
    int listener_ = -1;
    int connection_ = -1;
    std::string failure_;
};

// Bytes written as C++ string literals with embedded zeros and high bytes.
std::string Bytes(std::initializer_list<int> values);
