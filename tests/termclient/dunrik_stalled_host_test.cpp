// SPDX-License-Identifier: GPL-3.0-or-later
// dunrik against a host that floods option requests and never reads what dunrik sends back:
// the host's output keeps coming, Escape still ends dunrik at once, and a backlog past the
// send queue's limit gives the connection up with a message and the terminal restored.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>

#include "dunrik_process.h"
#include "loopback_host.h"
#include "private_network.h"
#include "terminal_session.h"

namespace {

using Clock = std::chrono::steady_clock;

// requests option requests that each call for a refusal of three bytes: DO echo (refused
// with WONT) and WILL authentication (refused with DONT), alternately.
std::string Flood(int requests)
{
    std::string bytes;
    for (int i = 0; i < requests; ++i)
        bytes += i % 2 == 0 ? Bytes({255, 253, 1}) : Bytes({255, 251, 37});
    return bytes;
}

// How many bytes dunrik's socket (the one on local port clientPort) holds unsent or unacknowledged,
// from the kernel's table of this network's connections.
std::optional<std::size_t> ClientSendBacklog(int clientPort)
{
    for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        std::ifstream in(table);
        std::string line;
        std::getline(in, line);
        while (std::getline(in, line)) {
            std::istringstream fields(line);
            std::string slot, local, remote, state, queues;
            fields >> slot >> local >> remote >> state >> queues;
            const auto portAt = local.rfind(':');
            if (portAt == std::string::npos || state != "01")
                continue;
            if (std::stoi(local.substr(portAt + 1), nullptr, 16) == clientPort)
                return std::stoul(queues.substr(0, queues.find(':')), nullptr, 16);
        }
    }
    return std::nullopt;
}

constexpr std::size_t kRefusalsPerChunk = 1000;

// How far the refusals dunrik was asked for have got.
struct TRefusalsSeen {
    std::size_t HostUnread = 0;  // arrived at the host, which does not read them
    std::size_t InSocket = 0;    // in dunrik's socket: unsent, or sent and not yet acknowledged
    bool operator==(const TRefusalsSeen&) const = default;
};

std::optional<TRefusalsSeen> SeeRefusals(const Session& session)
{
    const std::optional<std::size_t> backlog = ClientSendBacklog(session.host.PeerPort());
    if (!backlog)
        return std::nullopt;
    return TRefusalsSeen{session.host.Unread(), *backlog};
}

// What of asked is neither at the host nor in dunrik's socket: it waits in dunrik's queue. The
// sent but unacknowledged bytes are counted twice, so this errs low.
std::size_t Queued(std::size_t asked, const TRefusalsSeen& seen)
{
    const std::size_t onTheWay = seen.HostUnread + seen.InSocket;
    return asked > onTheWay ? asked - onTheWay : 0;
}

// What the host sent dunrik while flooding it: the refusal bytes asked for, and the text.
struct TFlooded {
    std::size_t Asked = 0;
    std::string Shown;
};

// The terminal turns each line feed into carriage return and line feed.
std::string OnTerminal(const std::string& shown)
{
    std::string onTerminal;
    for (const char c : shown)
        onTerminal += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return onTerminal;
}

// Floods until refusals pile up in dunrik's queue: the host's receive window and dunrik's send
// buffer are full, and dunrik's sender waits in a send that will not return. Each chunk ends in
// a line of text, whose coming out on the terminal says that dunrik has taken the chunk in.
// Returns what was sent so far, or nothing when that point never came.
std::optional<TFlooded> FloodUntilSendingStalls(Session& session)
{
    const std::string chunk = Flood(kRefusalsPerChunk);
    TFlooded flooded;
    bool blockedBefore = false;
    for (int round = 0; round < 4000; ++round) {
        const std::string line = "flood " + std::to_string(round) + "\r\n";
        if (!session.host.Send(chunk + line))
            return std::nullopt;
        flooded.Asked += 3 * kRefusalsPerChunk;
        flooded.Shown += line;
        if (!session.dunrik.WaitForOutput(OnTerminal(line), kWaitMilliseconds))
            return std::nullopt;
        const std::optional<TRefusalsSeen> seen = SeeRefusals(session);
        if (!seen)
            return std::nullopt;
        // Blocked over a whole chunk taken in, and that chunk's refusals are still queued.
        const bool blocked = session.dunrik.SendIsBlocked();
        if (blocked && blockedBefore && Queued(flooded.Asked, *seen) >= 2 * 3 * kRefusalsPerChunk)
            return flooded;
        blockedBefore = blocked;
    }
    return std::nullopt;
}

// Caps the kernel's socket buffers in the test's private network for as long as it lives, so
// that a host that does not read stops dunrik's socket soon and for good: without a cap the
// buffers grow as the kernel sees fit, and what waits in dunrik's queue cannot be known.
class SmallSocketBuffers {
public:
    SmallSocketBuffers() : sendSaved_(Read(kSend)), receiveSaved_(Read(kReceive))
    {
        capped_ = !sendSaved_.empty() && !receiveSaved_.empty() && Write(kSend, "4096 8192 8192") &&
                  Write(kReceive, "4096 8192 8192");
    }
    ~SmallSocketBuffers()
    {
        if (!sendSaved_.empty())
            Write(kSend, sendSaved_);
        if (!receiveSaved_.empty())
            Write(kReceive, receiveSaved_);
    }
    SmallSocketBuffers(const SmallSocketBuffers&) = delete;
    SmallSocketBuffers& operator=(const SmallSocketBuffers&) = delete;
    bool Capped() const { return capped_; }

private:
    static constexpr const char* kSend = "/proc/sys/net/ipv4/tcp_wmem";
    static constexpr const char* kReceive = "/proc/sys/net/ipv4/tcp_rmem";
    static std::string Read(const char* path)
    {
        std::ifstream in(path);
        std::string text;
        std::getline(in, text);
        return text;
    }
    static bool Write(const char* path, const std::string& text)
    {
        std::ofstream out(path);
        out << text << '\n';
        out.close();
        return !out.fail();
    }

    std::string sendSaved_;
    std::string receiveSaved_;
    bool capped_ = false;
};

// Waits until `condition` holds, or the time is up; says whether it held.
template <typename Condition>
bool WaitUntil(const Condition& condition, int timeoutMs = kWaitMilliseconds)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!condition()) {
        if (Clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

std::string Line(int number) { return "line " + std::to_string(number) + "\r\n"; }

TEST(DunrikStalledHost, OutputFlowsAndEscapeEndsAtOnce)
{
    REQUIRE_PRIVATE_NETWORK();
    const SmallSocketBuffers small;
    ASSERT_TRUE(small.Capped()) << "cannot set the private network's socket buffer sizes";
    Session session;
    ASSERT_TRUE(session.Ready());
    std::optional<TFlooded> flooded = FloodUntilSendingStalls(session);
    ASSERT_TRUE(flooded) << "refusals never piled up in dunrik's queue";

    // 48,000 bytes of refusals more, all of them waiting in the queue, interleaved with text.
    std::string shown;
    for (int i = 0; i < 20; ++i) {
        ASSERT_TRUE(session.host.Send(Flood(800) + Line(i)));
        flooded->Asked += 3 * 800;
        shown += Line(i);
    }
    EXPECT_TRUE(session.dunrik.WaitForOutput(OnTerminal(shown), kWaitMilliseconds));
    EXPECT_EQ(session.dunrik.Output(), OnTerminal(flooded->Shown + shown));
    const std::optional<TRefusalsSeen> seen = SeeRefusals(session);
    ASSERT_TRUE(seen);
    const std::size_t queued = Queued(flooded->Asked, *seen);
    EXPECT_GE(queued, 48000u) << "dunrik's socket took more after all";

    const auto pressed = Clock::now();
    ASSERT_TRUE(session.dunrik.WriteInput(Bytes({27})));
    const int status = session.dunrik.WaitForExit(2000);
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - pressed);
    EXPECT_EQ(status, 0);
    RecordProperty("escape_ms", static_cast<int>(took.count()));
    RecordProperty("queued_bytes", static_cast<int>(queued));
    ExpectTerminalRestored(session.dunrik);
}

TEST(DunrikStalledHost, BacklogPastTheLimitGivesTheConnectionUp)
{
    REQUIRE_PRIVATE_NETWORK();
    const SmallSocketBuffers small;
    ASSERT_TRUE(small.Capped()) << "cannot set the private network's socket buffer sizes";
    Session session;
    ASSERT_TRUE(session.Ready());
    // Sends until dunrik has gone and the connection with it.
    std::thread flood([&session] {
        const std::string chunk = Flood(1000);
        while (session.host.Send(chunk)) {
        }
    });
    const int status = session.dunrik.WaitForExit(kWaitMilliseconds);
    flood.join();
    EXPECT_EQ(status, 1);
    EXPECT_EQ(session.dunrik.Output(),
              "\r\nConnection given up: the host stopped reading (64 KiB waiting to be sent)\r\n");
    ExpectTerminalRestored(session.dunrik);
}

// Piped input far beyond the queue's limit waits for a host that reads late instead of giving
// the connection up, and leaves room for the refusals the host asks for meanwhile.
TEST(DunrikStalledHost, PipedInputWaitsForALateReader)
{
    REQUIRE_PRIVATE_NETWORK();
    const SmallSocketBuffers small;
    ASSERT_TRUE(small.Capped()) << "cannot set the private network's socket buffer sizes";
    LoopbackHost host;
    ASSERT_EQ(host.Failure(), "");
    DunrikProcess dunrik({"127.0.0.1"}, TInput::inPipe);
    ASSERT_TRUE(host.Accept());
    std::string piped;
    for (int line = 0; piped.size() < 1000000; ++line)
        piped += "typed " + std::to_string(line) + "\r";
    std::thread typist([&dunrik, &piped] {
        dunrik.WriteInput(piped);
        dunrik.CloseInput();
    });
    // The host asks for refusals only once the piped input has filled dunrik's queue: its
    // sender waits in a send, and its input pipe stays full.
    EXPECT_TRUE(WaitUntil([&] { return dunrik.SendIsBlocked() && dunrik.InputPipeFull(); }))
        << "dunrik never stopped taking piped input in";
    constexpr int kRequests = 2000;
    ASSERT_TRUE(host.Send(Flood(kRequests)));
    // And begins reading once dunrik has taken the requests in.
    EXPECT_TRUE(host.WaitUntilRead());

    const std::string received = host.ReceiveAtLeast(piped.size() + 3 * kRequests);
    typist.join();
    std::string text;
    int refusals = 0;
    for (std::size_t i = 0; i < received.size(); ++i) {
        if (received[i] != static_cast<char>(255)) {
            text += received[i];
            continue;
        }
        const std::string refusal = received.substr(i, 3);
        ASSERT_TRUE(refusal == Bytes({255, 252, 1}) || refusal == Bytes({255, 254, 37})) << "at " << i;
        ++refusals;
        i += 2;
    }
    EXPECT_TRUE(text == piped) << "got " << text.size() << " of " << piped.size() << " typed bytes";
    EXPECT_EQ(refusals, kRequests);
    host.CloseWrite();
    EXPECT_EQ(dunrik.WaitForExit(kWaitMilliseconds), 0);
}

}  // namespace
