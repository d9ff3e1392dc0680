// SPDX-License-Identifier: GPL-3.0-or-later
// dunrik's send queue: bounded, never blocking its producers unless they ask to wait, drained by
// one sender in batches that never split a piece.
#include "termclient/send_queue.h"

TQueueResult TSendQueue::AppendLocked(const unsigned char* bytes, std::size_t count)
{
    if (closed_)
        return TQueueResult::qrClosed;
    if (count > limit_ - WaitingLocked())
        return TQueueResult::qrFull;
    queued_.insert(queued_.end(), bytes, bytes + count);
    changed_.notify_all();
    return TQueueResult::qrQueued;
}

TQueueResult TSendQueue::Add(const unsigned char* bytes, std::size_t count)
{
    const std::lock_guard<std::mutex> hold(lock_);
    return AppendLocked(bytes, count);
}

TQueueResult TSendQueue::AddWhenRoom(const unsigned char* bytes, std::size_t count)
{
    std::unique_lock<std::mutex> hold(lock_);
    const std::size_t share = limit_ / 2;
    // A piece larger than the share goes in once the queue is empty, or it would never go.
    const auto room = [&] { return closed_ || WaitingLocked() == 0 || WaitingLocked() + count <= share; };
    if (!room()) {
        ++waiters_;
        changed_.wait(hold, room);
        --waiters_;
    }
    return AppendLocked(bytes, count);
}

bool TSendQueue::WaitUntilSent(std::chrono::milliseconds timeout)
{
    std::unique_lock<std::mutex> hold(lock_);
    const auto sent = [this] { return closed_ || WaitingLocked() == 0; };
    if (sent())
        return true;
    ++waiters_;
    const bool done = changed_.wait_for(hold, timeout, sent);
    --waiters_;
    return done;
}

void TSendQueue::SendUntilBroken(const SendFunction& sendSome)
{
    std::vector<unsigned char> batch;
    for (;;) {
        {
            std::unique_lock<std::mutex> hold(lock_);
            changed_.wait(hold, [this] { return !queued_.empty(); });
            batch.swap(queued_);
            queued_.clear();
            inFlight_ = batch.size();
        }
        // Sent without the lock: a send may wait as long as the host pleases, and the producers
        // must go on meanwhile.
        const ssize_t sent = SendAll(sendSome, batch.data(), batch.size());
        const std::lock_guard<std::mutex> hold(lock_);
        inFlight_ = 0;
        if (sent != static_cast<ssize_t>(batch.size())) {
            closed_ = true;
            queued_.clear();
            changed_.notify_all();
            return;
        }
        changed_.notify_all();
    }
}

std::size_t TSendQueue::Waiters() const
{
    const std::lock_guard<std::mutex> hold(lock_);
    return waiters_;
}

std::size_t TSendQueue::Waiting() const
{
    const std::lock_guard<std::mutex> hold(lock_);
    return WaitingLocked();
}
