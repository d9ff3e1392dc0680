// SPDX-License-Identifier: GPL-3.0-or-later
// dunrik's keys through a pseudo-terminal: raw mode, what each key sends, the lone Escape that
// ends the program, and the terminal settings put back on every way out.
#include <gtest/gtest.h>

#include <csignal>

#include "dunrik_process.h"
#include "loopback_host.h"
#include "private_network.h"
#include "terminal_session.h"

namespace {

struct KeyCase {
    const char* name;
    std::string typed;  // what the terminal delivers for the key, in one piece
    std::string sent;
};

void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

class DunrikKeys : public testing::TestWithParam<KeyCase> {};

TEST_P(DunrikKeys, KeyGoesToTheHostUnechoed)
{
    REQUIRE_PRIVATE_NETWORK();
    const KeyCase& c = GetParam();
    Session session;
    ASSERT_TRUE(session.Ready());
    ASSERT_TRUE(session.dunrik.WriteInput(c.typed));
    EXPECT_EQ(session.host.ReceiveAtLeast(c.sent.size()), c.sent);
    // Echo would have come back from the terminal before dunrik even read the key.
    session.dunrik.CollectOutput(20);
    EXPECT_EQ(session.dunrik.Output(), "");

    // Receiving still works, and the host closing ends dunrik with 0 and a usable terminal.
    ASSERT_TRUE(session.host.Send("bye"));
    EXPECT_TRUE(session.dunrik.WaitForOutput("bye", kWaitMilliseconds));
    session.host.CloseWrite();
    EXPECT_EQ(session.dunrik.WaitForExit(kWaitMilliseconds), 0);
    ExpectTerminalRestored(session.dunrik);
}

INSTANTIATE_TEST_SUITE_P(Keys, DunrikKeys,
                         testing::Values(KeyCase{"Enter", "\r", Bytes({13})}, KeyCase{"CtrlC", Bytes({3}), Bytes({3})},
                                         KeyCase{"CtrlBackslashAndCtrlZ", Bytes({28, 26}), Bytes({28, 26})},
                                         KeyCase{"CtrlSAndCtrlQ", Bytes({19, 17}), Bytes({19, 17})},
                                         KeyCase{"Letter", "a", "a"}, KeyCase{"ArrowUp", "\x1b[A", Bytes({27, 91, 65})},
                                         KeyCase{"F5", "\x1b[15~", Bytes({27, 91, 49, 53, 126})},
                                         KeyCase{"AltX", "\x1bx", Bytes({27, 'x'})}),
                         [](const testing::TestParamInfo<KeyCase>& param) { return std::string(param.param.name); });

TEST(DunrikEscape, LoneEscapeSendsNothingAndEndsWithZero)
{
    REQUIRE_PRIVATE_NETWORK();
    Session session;
    ASSERT_TRUE(session.Ready());
    ASSERT_TRUE(session.dunrik.WriteInput(Bytes({27})));
    EXPECT_EQ(session.dunrik.WaitForExit(kWaitMilliseconds), 0);
    bool closed = false;
    EXPECT_EQ(session.host.ReceiveUntilClosed(closed), "");
    EXPECT_TRUE(closed);
    ExpectTerminalRestored(session.dunrik);
}

// The keys before the Escape go out; the arrow's own escape byte does not end the program.
TEST(DunrikEscape, EscapeAfterOtherKeysSendsThemFirst)
{
    REQUIRE_PRIVATE_NETWORK();
    Session session;
    ASSERT_TRUE(session.Ready());
    ASSERT_TRUE(session.dunrik.WriteInput("\x1b[B"));
    EXPECT_EQ(session.host.ReceiveAtLeast(3), "\x1b[B");
    ASSERT_TRUE(session.dunrik.WriteInput(Bytes({'q', 27})));
    EXPECT_EQ(session.dunrik.WaitForExit(kWaitMilliseconds), 0);
    bool closed = false;
    EXPECT_EQ(session.host.ReceiveUntilClosed(closed), "q");
    EXPECT_TRUE(closed);
    ExpectTerminalRestored(session.dunrik);
}

// Keys that piled up while dunrik could not read (here: while it is stopped) arrive in one read
// that fills the key buffer; an Escape that lands on its last byte is still a lone Escape.
TEST(DunrikEscape, LoneEscapeAtTheEndOfAFullReadStillEnds)
{
    REQUIRE_PRIVATE_NETWORK();
    Session session;
    ASSERT_TRUE(session.Ready());
    ASSERT_EQ(kill(session.dunrik.Pid(), SIGSTOP), 0);
    ASSERT_TRUE(session.dunrik.WaitUntilStopped(kWaitMilliseconds));
    const std::string typed(255, 'k');
    ASSERT_TRUE(session.dunrik.WriteInput(typed + Bytes({27})));
    ASSERT_TRUE(session.dunrik.WaitForUnreadKeys(typed.size() + 1, kWaitMilliseconds));
    ASSERT_EQ(kill(session.dunrik.Pid(), SIGCONT), 0);
    EXPECT_EQ(session.dunrik.WaitForExit(kWaitMilliseconds), 0);
    bool closed = false;
    EXPECT_EQ(session.host.ReceiveUntilClosed(closed), typed);
    EXPECT_TRUE(closed);
    ExpectTerminalRestored(session.dunrik);
}

// A closed connection and a failed receive end dunrik alike: quietly, with 0.
TEST(DunrikHostGone, EndsWithZeroAndRestoresTheTerminal)
{
    REQUIRE_PRIVATE_NETWORK();
    for (const bool reset : {false, true}) {
        Session session;
        ASSERT_TRUE(session.Ready());
        ASSERT_TRUE(session.host.Send("last words"));
        ASSERT_TRUE(session.dunrik.WaitForOutput("last words", kWaitMilliseconds));
        if (reset) {
            session.host.Reset();
        } else {
            session.host.Close();
        }
        EXPECT_EQ(session.dunrik.WaitForExit(kWaitMilliseconds), 0) << (reset ? "reset" : "closed");
        EXPECT_EQ(session.dunrik.Output(), "last words") << (reset ? "reset" : "closed");
        ExpectTerminalRestored(session.dunrik);
    }
}

TEST(DunrikSignals, TerminatingSignalsRestoreTheTerminal)
{
    REQUIRE_PRIVATE_NETWORK();
    for (const int signalNumber : {SIGTERM, SIGHUP}) {
        Session session;
        ASSERT_TRUE(session.Ready());
        ASSERT_EQ(kill(session.dunrik.Pid(), signalNumber), 0);
        EXPECT_EQ(session.dunrik.WaitForExit(kWaitMilliseconds), 128 + signalNumber) << signalNumber;
        ExpectTerminalRestored(session.dunrik);
    }
}

}  // namespace
