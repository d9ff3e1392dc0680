// SPDX-License-Identifier: GPL-3.0-or-later
// What dunrik has to send to the host, in the order it arose: the user's keys and the refusals
// of the host's option requests. One sender hands it to the socket, so neither the key reader
// nor the receiver ever waits for a host that has stopped reading.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <vector>

#include "termclient/telnet_receive.h"

// Beyond this many bytes waiting to be sent, the host has stopped reading for good: dunrik
// gives the connection up rather than hold an ever longer backlog.
inline constexpr std::size_t kSendQueueLimit = 64 * 1024;

enum class TQueueResult { qrQueued, qrFull, qrClosed };

class TSendQueue {
public:
    explicit TSendQueue(std::size_t limit = kSendQueueLimit) : limit_(limit) {}
    TSendQueue(const TSendQueue&) = delete;
    TSendQueue& operator=(const TSendQueue&) = delete;

    // Queues the bytes as one piece that goes out uninterrupted (a key's whole sequence, a
    // whole refusal). Never waits: qrFull when they would take the waiting bytes past the
    // limit, qrClosed once a send has failed; either way nothing is queued.
    TQueueResult Add(const unsigned char* bytes, std::size_t count);

    // For input that may wait (a pipe, not the user's keys): waits until the bytes fit in half
    // the limit, so a long paste leaves the other half for the refusals.
    TQueueResult AddWhenRoom(const unsigned char* bytes, std::size_t count);

    // Waits until everything queued so far has been handed to the connection, or a send has
    // failed; false when the timeout came first.
    bool WaitUntilSent(std::chrono::milliseconds timeout);

    // The sender's loop: sends what is queued, in order, as it comes, until a send fails or
    // stops short; then the queue is closed and what was waiting is dropped.
    void SendUntilBroken(const SendFunction& sendSome);

    // Bytes queued and not yet handed to the connection (the batch being sent included).
    std::size_t Waiting() const;

    // How many callers of AddWhenRoom and WaitUntilSent are waiting right now.
    std::size_t Waiters() const;

private:
    std::size_t WaitingLocked() const { return queued_.size() + inFlight_; }
    // Queues the piece whole, or says why not; the lock is held.
    TQueueResult AppendLocked(const unsigned char* bytes, std::size_t count);

    const std::size_t limit_;
    mutable std::mutex lock_;
    std::condition_variable changed_;
    std::vector<unsigned char> queued_;
    std::size_t inFlight_ = 0;
    bool closed_ = false;
    std::size_t waiters_ = 0;
};
