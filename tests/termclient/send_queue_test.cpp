// SPDX-License-Identifier: GPL-3.0-or-later
// dunrik's send queue on its own: the limit, pieces kept whole and in order through short
// sends, waiting for room and for the sender, and what a broken connection does to it all.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <string>
#include <thread>

#include "termclient/send_queue.h"

namespace {

using namespace std::chrono_literals;

const unsigned char* Data(const std::string& text) { return reinterpret_cast<const unsigned char*>(text.data()); }

TQueueResult Add(TSendQueue& queue, const std::string& text) { return queue.Add(Data(text), text.size()); }

// A connection that takes one byte per send call, none while it is held, and fails once broken.
class SlowConnection {
public:
    SendFunction Sender()
    {
        return [this](const unsigned char* bytes, std::size_t) -> ssize_t {
            std::unique_lock<std::mutex> hold(lock_);
            ++calls_;
            changed_.notify_all();
            changed_.wait(hold, [this] { return !held_ || broken_; });
            if (broken_)
                return -1;
            received_ += static_cast<char>(bytes[0]);
            return 1;
        };
    }
    void Hold() { Set(held_, true); }
    void Release() { Set(held_, false); }
    void Break() { Set(broken_, true); }
    // Waits until the sender has called send at least count times in all.
    bool WaitForCalls(int count)
    {
        std::unique_lock<std::mutex> hold(lock_);
        return changed_.wait_for(hold, 5s, [&] { return calls_ >= count; });
    }
    std::string Received()
    {
        const std::lock_guard<std::mutex> hold(lock_);
        return received_;
    }

private:
    void Set(bool& flag, bool value)
    {
        const std::lock_guard<std::mutex> hold(lock_);
        flag = value;
        changed_.notify_all();
    }

    std::mutex lock_;
    std::condition_variable changed_;
    bool held_ = false;
    bool broken_ = false;
    int calls_ = 0;
    std::string received_;
};

// Waits until count callers wait inside the queue.
bool WaitForWaiters(const TSendQueue& queue, std::size_t count)
{
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (queue.Waiters() != count) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::yield();
    }
    return true;
}

// A queue of limit 10 whose sender runs on a held connection.
struct HeldQueue {
    TSendQueue queue{10};
    SlowConnection connection;
    std::thread sender;

    HeldQueue()
    {
        connection.Hold();
        sender = std::thread([this] { queue.SendUntilBroken(connection.Sender()); });
    }
    // Adds the first piece; the sender takes it and waits in its send.
    void AddInFlight(const std::string& text)
    {
        ASSERT_EQ(Add(queue, text), TQueueResult::qrQueued);
        ASSERT_TRUE(connection.WaitForCalls(1));
        ASSERT_EQ(queue.Waiting(), text.size());
    }
    ~HeldQueue()
    {
        connection.Break();
        // Wakes a sender that waits for something to send; it fails and returns.
        Add(queue, "!");
        sender.join();
    }
};

TEST(SendQueue, FullAtTheLimitCountingWhatIsBeingSent)
{
    HeldQueue held;
    held.AddInFlight("abcdef");
    EXPECT_EQ(Add(held.queue, "ghijk"), TQueueResult::qrFull);
    EXPECT_EQ(Add(held.queue, "ghij"), TQueueResult::qrQueued);
    EXPECT_EQ(Add(held.queue, "k"), TQueueResult::qrFull);
    EXPECT_EQ(held.queue.Waiting(), 10u) << "nothing of a piece that does not fit is queued";
    EXPECT_FALSE(held.queue.WaitUntilSent(20ms));

    held.connection.Release();
    EXPECT_TRUE(held.queue.WaitUntilSent(5s));
    EXPECT_EQ(held.connection.Received(), "abcdefghij") << "whole pieces, in order, through one-byte sends";
    EXPECT_EQ(Add(held.queue, "0123456789"), TQueueResult::qrQueued) << "the room is back";
    EXPECT_TRUE(held.queue.WaitUntilSent(5s));
}

TEST(SendQueue, AddWhenRoomWaitsUntilHalfTheLimitIsFree)
{
    HeldQueue held;
    held.AddInFlight("abcd");
    const std::string piece = "xy";
    auto added = std::async(std::launch::async, [&] { return held.queue.AddWhenRoom(Data(piece), piece.size()); });
    ASSERT_TRUE(WaitForWaiters(held.queue, 1)) << "4 + 2 bytes are more than half of 10: it must wait";
    EXPECT_EQ(added.wait_for(0ms), std::future_status::timeout);
    // Room for the refusals is still there.
    EXPECT_EQ(Add(held.queue, "123"), TQueueResult::qrQueued);
    held.connection.Release();
    ASSERT_EQ(added.wait_for(5s), std::future_status::ready);
    EXPECT_EQ(added.get(), TQueueResult::qrQueued);
    EXPECT_TRUE(held.queue.WaitUntilSent(5s));
    EXPECT_EQ(held.connection.Received(), "abcd123xy");
}

TEST(SendQueue, FailedSendClosesTheQueueAndReleasesEveryWaiter)
{
    HeldQueue held;
    held.AddInFlight("abcd");
    ASSERT_EQ(Add(held.queue, "efgh"), TQueueResult::qrQueued);
    const std::string piece = "xy";
    auto added = std::async(std::launch::async, [&] { return held.queue.AddWhenRoom(Data(piece), piece.size()); });
    auto sent = std::async(std::launch::async, [&] { return held.queue.WaitUntilSent(10s); });
    ASSERT_TRUE(WaitForWaiters(held.queue, 2)) << "both wait for the held connection";
    EXPECT_EQ(added.wait_for(0ms), std::future_status::timeout);
    EXPECT_EQ(sent.wait_for(0ms), std::future_status::timeout);
    held.connection.Break();
    ASSERT_EQ(added.wait_for(5s), std::future_status::ready);
    EXPECT_EQ(added.get(), TQueueResult::qrClosed);
    ASSERT_EQ(sent.wait_for(5s), std::future_status::ready);
    EXPECT_TRUE(sent.get());
    EXPECT_EQ(held.queue.Waiters(), 0u);
    EXPECT_EQ(Add(held.queue, "z"), TQueueResult::qrClosed);
    EXPECT_EQ(held.queue.Waiting(), 0u) << "what waited is dropped";
}

}  // namespace
