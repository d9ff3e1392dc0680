// SPDX-License-Identifier: GPL-3.0-or-later
// The receive state machine on its own: what is printed, what is refused, and that no split of
// the host's stream into blocks changes either.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "loopback_host.h"
#include "termclient/telnet_receive.h"

namespace {

// Records the refusals; can be told to take only some bytes per call or to fail.
struct RecordingReply {
    std::string sent;
    std::size_t perCall = 1000;
    // Counts down with each successful call: with 1, the first call takes bytes and each later one
    // returns failure. At -1 neither test in Function applies, so the counter never moves.
    int callsBeforeFailure = -1;  // -1: never fails
    ssize_t failure = -1;

    // The returned function refers to this object instead of copying it, so the object must
    // outlive it, and fields changed between calls take effect at once.
    SendFunction Function()
    {
        return [this](const unsigned char* bytes, std::size_t count) -> ssize_t {
            if (callsBeforeFailure == 0)
                return failure;
            if (callsBeforeFailure > 0)
                --callsBeforeFailure;
            // A short count is what a socket with little room would give: 3 bytes offered with
            // perCall 2 records 2 and returns 2, leaving the caller to offer the last one again.
            const std::size_t taken = std::min(count, perCall);
            sent.append(reinterpret_cast<const char*>(bytes), taken);
            return static_cast<ssize_t>(taken);
        };
    }
};

struct Handled {
    std::string printed;
    std::string replies;
};

// Handles the stream split into blocks at the given offsets, with one state for all of them.
Handled HandleInBlocks(const std::string& stream, const std::vector<std::size_t>& cuts)
{
    TelnetReceiveState state;
    RecordingReply reply;
    const SendFunction send = reply.Function();
    Handled handled;
    std::size_t start = 0;
    // Cuts must be in ascending order and within the stream, as each block runs from the previous
    // end to the next. For 5 bytes, {2, 2} gives blocks of 2, 0 and 3 bytes; no cuts give the
    // whole stream as one block. A block of length 0 must leave the state as it was.
    std::vector<std::size_t> ends = cuts;
    ends.push_back(stream.size());
    for (const std::size_t end : ends) {
        const auto* block = reinterpret_cast<const unsigned char*>(stream.data()) + start;
        HandleReceived(state, block, static_cast<ssize_t>(end - start), send, handled.printed);
        start = end;
    }
    handled.replies = reply.sent;
    return handled;
}

struct ReceiveCase {
    const char* name;
    std::string fromHost;
    std::string printed;
    std::string replies;
};

// GoogleTest finds this by argument-dependent lookup and shows the case's name in failure messages
// instead of a dump of the struct's raw bytes.
void PrintTo(const ReceiveCase& c, std::ostream* os) { *os << c.name; }

class ReceiveCases : public testing::TestWithParam<ReceiveCase> {};

// Runs each case as a single block from a fresh state; the tests further down cover the splits.
TEST_P(ReceiveCases, PrintsAndRefusesAsTheProtocolSays)
{
    const ReceiveCase& c = GetParam();
    const Handled handled = HandleInBlocks(c.fromHost, {});
    EXPECT_EQ(handled.printed, c.printed);
    EXPECT_EQ(handled.replies, c.replies);
}

// In the telnet protocol 255 starts a command, 251 to 254 are WILL, WONT, DO and DONT with an
// option byte after them, and 250 to 240 encloses a subnegotiation. DO is refused with WONT and
// WILL with DONT, so 255 253 1 brings back 255 252 1. DO 3, WILL 1 and WILL 3 get no answer, nor
// do WONT and DONT.
INSTANTIATE_TEST_SUITE_P(
    HostBytes, ReceiveCases,
    testing::Values(
        ReceiveCase{"DoEcho", Bytes({255, 253, 1}), "", Bytes({255, 252, 1})},
        ReceiveCase{"DoBinary", Bytes({255, 253, 0}), "", Bytes({255, 252, 0})},
        ReceiveCase{"DoSuppressGoAhead", Bytes({255, 253, 3}), "", ""},
        ReceiveCase{"WillEcho", Bytes({255, 251, 1}), "", ""},
        ReceiveCase{"WillSuppressGoAhead", Bytes({255, 251, 3}), "", ""},
        ReceiveCase{"WillAuthentication", Bytes({255, 251, 37}), "", Bytes({255, 254, 37})},
        ReceiveCase{"WontAndDontConsumed", Bytes({255, 252, 65, 255, 254, 66, 67}), "C", ""},
        ReceiveCase{"OptionByteIsNeverPrinted", Bytes({255, 253, 65, 66}), "B", Bytes({255, 252, 65})},
        ReceiveCase{"TabAndEscapeDropped", Bytes({65, 9, 66, 27, 91, 48, 109}), "AB[0m", ""},
        ReceiveCase{"DoubledIacPrintsNothing", Bytes({255, 255}), "", ""},
        ReceiveCase{"DoubledIacThenData", Bytes({255, 255, 253, 1}), "", ""},
        ReceiveCase{"ControlsKeptAndDropped", Bytes({0, 7, 8, 10, 11, 12, 13, 31, 127, 128, 200, 254}),
                    Bytes({7, 8, 10, 13}), ""},
        ReceiveCase{"SubnegotiationDroppedAndUnanswered", Bytes({255, 250, 24, 1, 'x', 'y', 255, 240, 'z'}), "z", ""},
        ReceiveCase{"DoubledIacInsideASubnegotiation", Bytes({255, 250, 24, 255, 255, 'x', 255, 240, 'z'}), "z", ""},
        ReceiveCase{"CommandEndsASubnegotiation", Bytes({255, 250, 24, 'x', 255, 253, 1, 'y'}), "y",
                    Bytes({255, 252, 1})},
        ReceiveCase{"SubnegotiationRightAfterAnother", Bytes({255, 250, 24, 'x', 255, 250, 31, 'y', 255, 240, 'z'}),
                    "z", ""},
        ReceiveCase{"EveryRequestAnswered",
                    Bytes({'a', 255, 253, 24, 'b', 255, 251, 31, 255, 253, 3, 255, 253, 255, 'c'}), "abc",
                    Bytes({255, 252, 24, 255, 254, 31, 255, 252, 255})}),
    [](const testing::TestParamInfo<ReceiveCase>& param) { return std::string(param.param.name); });

// A stream with every kind of command, split anywhere, gives what it gives in one block.
TEST(HandleReceived, EverySplitOfTheStreamGivesTheSameResult)
{
    // Ends in a lone 255, so the last block leaves a command begun but not finished, which must
    // neither print nor reply. Only DO 1 and WILL 37 draw answers; the other commands are there to
    // be consumed silently.
    const std::string stream = Bytes({'H', 'i', 255, 253, 1,  255, 251, 37, 255, 255, 'x', 255, 253, 3,   9, 255, 252,
                                      7,   'y', 255, 250, 24, 255, 240, 13, 10,  255, 251, 1,   255, 254, 0, 'z', 255});
    const Handled whole = HandleInBlocks(stream, {});
    // The one-block result is pinned down first; otherwise the comparisons below could pass with
    // both sides equally wrong.
    ASSERT_EQ(whole.printed, "Hixy\r\nz");
    ASSERT_EQ(whole.replies, Bytes({255, 252, 1, 255, 254, 37}));
    // Both ends are included on purpose: a cut at 0 or at the full size adds an empty block before
    // or after the stream.
    for (std::size_t cut = 0; cut <= stream.size(); ++cut) {
        const Handled split = HandleInBlocks(stream, {cut});
        EXPECT_EQ(split.printed, whole.printed) << "split at " << cut;
        EXPECT_EQ(split.replies, whole.replies) << "split at " << cut;
    }
    // Blocks of a single byte force the state to carry over at each position within the same run,
    // which one cut cannot do.
    std::vector<std::size_t> everyByte;
    for (std::size_t cut = 1; cut < stream.size(); ++cut)
        everyByte.push_back(cut);
    const Handled bytewise = HandleInBlocks(stream, everyByte);
    EXPECT_EQ(bytewise.printed, whole.printed);
    EXPECT_EQ(bytewise.replies, whole.replies);
}

// What a subnegotiation holds never reaches the screen, wherever the stream is cut.
TEST(HandleReceived, SubnegotiationSplitAnywhereNeverShows)
{
    // The doubled 255 in the middle is an escaped data byte and must not end the subnegotiation;
    // only 255 240 does, so "more" has to stay hidden as well.
    const std::string stream =
        Bytes({'a', 255, 250, 39, 0}) + "secret" + Bytes({255, 255}) + "more" + Bytes({255, 240, 'b'});
    std::vector<std::size_t> everyByte;
    for (std::size_t cut = 1; cut < stream.size(); ++cut)
        everyByte.push_back(cut);
    EXPECT_EQ(HandleInBlocks(stream, everyByte).printed, "ab");
    for (std::size_t cut = 0; cut <= stream.size(); ++cut) {
        // Starting at cut keeps the pair in ascending order, as HandleInBlocks needs, and includes
        // equal cuts, which put an empty block in the middle.
        for (std::size_t second = cut; second <= stream.size(); ++second) {
            const Handled split = HandleInBlocks(stream, {cut, second});
            EXPECT_EQ(split.printed, "ab") << "split at " << cut << " and " << second;
            EXPECT_EQ(split.replies, "") << "split at " << cut << " and " << second;
        }
    }
}

// A subnegotiation whose end never comes stops at the limit and holds nothing back after it; one
// that ends just within the limit ends where it says.
TEST(HandleReceived, UnterminatedSubnegotiationEndsAtTheLimit)
{
    const std::string open = Bytes({255, 250, 24});
    // The limit counts the bytes after 255 250, the option included: 24 and kSubnegotiationLimit -
    // 1 times 'x' use it up exactly, so the 'l' of "later" is the first byte printed.
    const std::string unterminated = open + std::string(kSubnegotiationLimit - 1, 'x') + "later";
    EXPECT_EQ(HandleInBlocks(unterminated, {}).printed, "later");
    std::vector<std::size_t> everyByte;
    for (std::size_t cut = 1; cut < unterminated.size(); ++cut)
        everyByte.push_back(cut);
    EXPECT_EQ(HandleInBlocks(unterminated, everyByte).printed, "later");

    // The closing 255 240 counts too: 1 option byte, kSubnegotiationLimit - 3 of 'x' and these 2
    // make exactly the limit. An implementation that gave up one byte early would miss this end.
    const std::string endsAtTheLimit = open + std::string(kSubnegotiationLimit - 3, 'x') + Bytes({255, 240}) + "t";
    EXPECT_EQ(HandleInBlocks(endsAtTheLimit, {}).printed, "t");
    // Commands after the limit are commands again.
    const std::string requestAfter = unterminated + Bytes({255, 253, 1});
    EXPECT_EQ(HandleInBlocks(requestAfter, {}).replies, Bytes({255, 252, 1}));
}

// Hostile streams, heavy in command bytes, cut at random places.
TEST(HandleReceived, RandomStreamsDoNotDependOnBlockBoundaries)
{
    // The fixed seed produces the same byte sequence in each run, so a failing round can be
    // repeated by its number.
    std::mt19937 random(20240601);
    std::uniform_int_distribution<int> anyByte(0, 255);
    std::uniform_int_distribution<int> commandByte(250, 255);
    for (int round = 0; round < 200; ++round) {
        std::string stream;
        for (int i = 0; i < 300; ++i) {
            // Each even position gets a byte from 250 to 255, which makes commands, doubled 255s
            // and subnegotiations far more frequent than evenly spread bytes would.
            stream.push_back(static_cast<char>(i % 2 == 0 ? commandByte(random) : anyByte(random)));
        }
        std::vector<std::size_t> cuts;
        std::uniform_int_distribution<std::size_t> place(0, stream.size());
        for (int i = 0; i < 8; ++i)
            cuts.push_back(place(random));
        // The places are drawn in no order, but HandleInBlocks computes block lengths from
        // ascending ends.
        std::sort(cuts.begin(), cuts.end());
        const Handled whole = HandleInBlocks(stream, {});
        const Handled split = HandleInBlocks(stream, cuts);
        ASSERT_EQ(split.printed, whole.printed) << "round " << round;
        ASSERT_EQ(split.replies, whole.replies) << "round " << round;
        // A refusal is 255, a verb and an option, so a length that 3 does not divide means one
        // went out incomplete.
        ASSERT_EQ(whole.replies.size() % 3, 0u);
    }
}

// Counts of 0 and -1 are what recv returns for a closed or failed connection, and they are handed
// on as they are.
TEST(HandleReceived, ClosedOrFailedReceiveChangesNothing)
{
    TelnetReceiveState state;
    // Starts in the middle of a command, with 253 and 1 ready in the buffer: if the function read
    // the block in spite of the count, PendingCommand or the replies would change.
    state.SawIAC = 255;
    RecordingReply reply;
    std::string printed;
    const unsigned char block[] = {253, 1};
    HandleReceived(state, block, 0, reply.Function(), printed);
    HandleReceived(state, block, -1, reply.Function(), printed);
    EXPECT_EQ(state.SawIAC, 255);
    EXPECT_EQ(state.PendingCommand, 0);
    EXPECT_EQ(state.InSubnegotiation, 0);
    EXPECT_EQ(printed, "");
    EXPECT_EQ(reply.sent, "");
}

TEST(HandleReceived, RefusalGoesOutWholeOverPartialSends)
{
    TelnetReceiveState state;
    RecordingReply reply;
    // The three bytes of the refusal now need three calls, and the data after it must still be
    // printed.
    reply.perCall = 1;
    std::string printed;
    const std::string block = Bytes({255, 253, 5, 'o', 'k'});
    HandleReceived(state, reinterpret_cast<const unsigned char*>(block.data()), static_cast<ssize_t>(block.size()),
                   reply.Function(), printed);
    EXPECT_EQ(reply.sent, Bytes({255, 252, 5}));
    EXPECT_EQ(printed, "ok");
}

// A refusal that cannot go out drops the rest of its block; the command stays pending, so the
// next block's first byte is taken as its option.
TEST(HandleReceived, RefusalThatFailsDropsTheRestOfTheBlock)
{
    // A send that returns 0 must be treated like one that fails, or the refusal would be tried
    // forever.
    for (const ssize_t failure : {ssize_t{0}, ssize_t{-1}}) {
        TelnetReceiveState state;
        RecordingReply reply;
        // The first call takes 255 252 and the second fails, so the refusal breaks off before its
        // option byte 5.
        reply.perCall = 2;
        reply.callsBeforeFailure = 1;
        reply.failure = failure;
        std::string printed;
        const std::string block = Bytes({'a', 255, 253, 5, 'b', 'c'});
        HandleReceived(state, reinterpret_cast<const unsigned char*>(block.data()), static_cast<ssize_t>(block.size()),
                       reply.Function(), printed);
        // Only what came before the failed refusal is printed; 'b' and 'c' are lost.
        EXPECT_EQ(printed, "a");
        EXPECT_EQ(state.PendingCommand, 253);
        EXPECT_EQ(state.SawIAC, 0);

        // The connection works again, and the half refusal recorded earlier is cleared so that
        // only the new reply is compared.
        reply.callsBeforeFailure = -1;
        reply.sent.clear();
        const std::string next = "de";
        HandleReceived(state, reinterpret_cast<const unsigned char*>(next.data()), static_cast<ssize_t>(next.size()),
                       reply.Function(), printed);
        // The 253 still pending takes 'd' as its option and refuses it, which leaves 'e' to be
        // printed after the earlier 'a'.
        EXPECT_EQ(reply.sent, Bytes({255, 252, 'd'}));
        EXPECT_EQ(printed, "ae");
        EXPECT_EQ(state.PendingCommand, 0);
    }
}

TEST(SendAll, LoopsOverPartialSendsAndStopsAtTheFirstZeroOrFailure)
{
    const std::string bytes = "0123456789";
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    RecordingReply partial;
    partial.perCall = 3;
    // Ten bytes go out as 3, 3, 3 and 1, and the result is the total, not the size of the last
    // call.
    EXPECT_EQ(SendAll(partial.Function(), data, bytes.size()), 10);
    EXPECT_EQ(partial.sent, bytes);

    for (const ssize_t failure : {ssize_t{0}, ssize_t{-1}}) {
        RecordingReply failing;
        failing.perCall = 4;
        failing.callsBeforeFailure = 1;
        failing.failure = failure;
        // The result is that of the failing call, so a caller cannot learn from it that 4 bytes
        // had already gone out.
        EXPECT_EQ(SendAll(failing.Function(), data, bytes.size()), failure);
        EXPECT_EQ(failing.sent, "0123");
    }
}

}  // namespace
