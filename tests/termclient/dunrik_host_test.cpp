// SPDX-License-Identifier: GPL-3.0-or-later
// dunrik end to end against a scripted host on a loopback port: its command line, its messages
// and exit statuses, the port it connects to, and that what the host sends is printed and
// answered through the real connection, whatever the receives cut it into. Which byte is
// printed, dropped or refused is the receive state machine's own test.
#include <gtest/gtest.h>

#include <thread>

#include "dunrik_process.h"
#include "loopback_host.h"
#include "private_network.h"

namespace {

const std::string kUsageFailure = "Usage: dunrik <host name> [<port>]\nTry 'dunrik --help' for more information.\n";

struct CommandLineCase {
    const char* name;
    std::vector<std::string> arguments;
    bool needsNetwork;  // a lookup or a connection: only in the private network
    int status;
    // Standard output: exactly this, or, when it is empty, beginning with the first of these and
    // holding the others in this order.
    std::string output;
    std::vector<std::string> outputHolds;
    std::string errors;  // standard error, exactly
};

void PrintTo(const CommandLineCase& c, std::ostream* os) { *os << c.name; }

bool HoldsInOrder(const std::string& text, const std::vector<std::string>& parts)
{
    std::size_t at = 0;
    for (const std::string& part : parts) {
        at = text.find(part, at);
        if (at == std::string::npos || (&part == &parts.front() && at != 0))
            return false;
        at += part.size();
    }
    return true;
}

class DunrikCommandLine : public testing::TestWithParam<CommandLineCase> {};

// What dunrik says about itself goes to standard error; only what was asked for (help,
// version) and the session go to standard output.
TEST_P(DunrikCommandLine, SaysWhatItShouldWhereItShould)
{
    const CommandLineCase& c = GetParam();
    if (c.needsNetwork) {
        // No resolver is reachable there, so a lookup fails at once; nobody listens on port 23.
        REQUIRE_PRIVATE_NETWORK();
    }
    const TRunResult run = RunDunrik(c.arguments);
    EXPECT_EQ(run.Status, c.status);
    if (c.outputHolds.empty()) {
        EXPECT_EQ(run.Output, c.output);
    } else {
        EXPECT_TRUE(HoldsInOrder(run.Output, c.outputHolds)) << run.Output;
        EXPECT_TRUE(run.Output.ends_with("\n")) << run.Output;
    }
    EXPECT_EQ(run.Errors, c.errors);
}

// The help's parts: usage, options, keys, exit statuses.
const std::vector<std::string> kHelpHolds = {"Usage: dunrik <host name> [<port>]\n",
                                             "\n  -h, --help ",
                                             "\n      --version ",
                                             "\n  -- ",
                                             "\nKeys",
                                             "\n  Escape ",
                                             "\nExit status:",
                                             "\n  0 ",
                                             "\n  1 ",
                                             "\n  255 "};

INSTANTIATE_TEST_SUITE_P(
    Cases, DunrikCommandLine,
    testing::Values(
        CommandLineCase{"Help", {"--help"}, false, 0, "", kHelpHolds, ""},
        CommandLineCase{"ShortHelp", {"-h"}, false, 0, "", kHelpHolds, ""},
        CommandLineCase{"HelpWinsOverAHost", {"127.0.0.1", "--help"}, false, 0, "", kHelpHolds, ""},
        CommandLineCase{"Version", {"--version"}, false, 0, "dunrik " GLIMMERLY_VERSION "\n", {}, ""},
        CommandLineCase{"UnknownOption", {"--bogus"}, false, 1, "", {}, kUsageFailure},
        CommandLineCase{"UnknownShortOptionAfterTheHost", {"127.0.0.1", "-x"}, false, 1, "", {}, kUsageFailure},
        CommandLineCase{"NoArgument", {}, false, 1, "", {}, kUsageFailure},
        CommandLineCase{"OnlyTheEndOfOptions", {"--"}, false, 1, "", {}, kUsageFailure},
        CommandLineCase{"ThreeArguments", {"a", "23", "c"}, false, 1, "", {}, kUsageFailure},
        CommandLineCase{
            "UnknownHost", {"no-such-host.invalid"}, true, 1, "", {}, "Can't get host: no-such-host.invalid\n"},
        // After "--" an argument is the host name, whatever it starts with.
        CommandLineCase{"HostNameAfterTheEndOfOptions", {"--", "--help"}, true, 1, "", {}, "Can't get host: --help\n"},
        CommandLineCase{"RefusedOverIPv4", {"127.0.0.1"}, true, 255, "", {}, "Connect Error\n"},
        CommandLineCase{"RefusedOverIPv6", {"::1"}, true, 255, "", {}, "Connect Error\n"}),
    [](const testing::TestParamInfo<CommandLineCase>& param) { return std::string(param.param.name); });

TEST(DunrikPort, BadPortIsReported)
{
    const struct {
        std::vector<std::string> arguments;
        std::string port;
    } cases[] = {
        {{"127.0.0.1", "0"}, "0"},
        {{"127.0.0.1", "65536"}, "65536"},
        {{"127.0.0.1", "99999999999999999999"}, "99999999999999999999"},
        {{"127.0.0.1", "23x"}, "23x"},
        {{"127.0.0.1", ""}, ""},
        {{"127.0.0.1", "no-such-service"}, "no-such-service"},
        // A port that looks like an option is one only after "--".
        {{"--", "127.0.0.1", "-1"}, "-1"},
        {{"127.0.0.1", "--", "-1"}, "-1"},
    };
    for (const auto& c : cases) {
        const TRunResult run = RunDunrik(c.arguments);
        EXPECT_EQ(run.Status, 1) << c.port;
        EXPECT_EQ(run.Output, "") << c.port;
        EXPECT_EQ(run.Errors, "Bad port: " + c.port + " (a number from 1 to 65535 or a service name)\n") << c.port;
    }
}

// The host answers on the port named by number or by service name, and only there.
TEST(DunrikConnection, ReachesThePortGivenByNumberOrServiceName)
{
    REQUIRE_PRIVATE_NETWORK();
    if (!TestServiceMissing().empty())
        GTEST_SKIP() << "no private services list: " << TestServiceMissing();
    const struct {
        int port;
        std::vector<std::string> arguments;
    } runs[] = {
        {kTestServicePort, {"127.0.0.1", std::to_string(kTestServicePort)}},
        {kTestServicePort, {"127.0.0.1", kTestServiceName}},
        {kTestServicePort, {"127.0.0.1", "0" + std::to_string(kTestServicePort)}},
        {23, {"127.0.0.1", "telnet"}},
        {23, {"127.0.0.1"}},
    };
    for (const auto& run : runs) {
        const std::string which = run.arguments.size() > 1 ? run.arguments[1] : "(none)";
        LoopbackHost host(AF_INET, run.port);
        ASSERT_EQ(host.Failure(), "") << which;
        DunrikProcess dunrik(run.arguments, TInput::inNull);
        ASSERT_TRUE(host.Accept()) << "no connection with port " << which;
        ASSERT_TRUE(host.Send("hello"));
        host.CloseWrite();
        EXPECT_EQ(dunrik.WaitForExit(kWaitMilliseconds), 0) << which;
        EXPECT_EQ(dunrik.Output(), "hello") << which;
    }
    // Nobody on 2323 now: the refusal is a connect error, not a fall-back to port 23.
    LoopbackHost telnetOnly(AF_INET, 23);
    const TRunResult run = RunDunrik({"127.0.0.1", std::to_string(kTestServicePort)});
    EXPECT_EQ(run.Status, 255);
    EXPECT_EQ(run.Errors, "Connect Error\n");
}

// The name resolves to ::1 and 127.0.0.1; a host listening on only one of them is reached in
// either resolver order only if every address is tried.
TEST(DunrikConnection, TriesEveryResolvedAddress)
{
    REQUIRE_PRIVATE_NETWORK();
    if (!BothFamiliesNameMissing().empty()) {
        GTEST_SKIP() << "no hosts file naming both loopback addresses: " << BothFamiliesNameMissing();
    }
    for (const int family : {AF_INET, AF_INET6}) {
        const char* which = family == AF_INET ? "IPv4" : "IPv6";
        LoopbackHost host(family);
        ASSERT_EQ(host.Failure(), "") << which;
        DunrikProcess dunrik({kBothFamiliesName}, TInput::inNull);
        ASSERT_TRUE(host.Accept()) << "no connection over " << which;
        ASSERT_TRUE(host.Send("hello"));
        host.CloseWrite();
        EXPECT_EQ(dunrik.WaitForExit(kWaitMilliseconds), 0) << which;
        EXPECT_EQ(dunrik.Output(), "hello") << which;
    }
}

struct HostCase {
    const char* name;
    std::vector<std::string> blocks;  // each received alone: the next goes once dunrik read it
    std::string printed;
    std::string replies;
};

void PrintTo(const HostCase& c, std::ostream* os) { *os << c.name; }

class DunrikAgainstHost : public testing::TestWithParam<HostCase> {};

TEST_P(DunrikAgainstHost, PrintsAndAnswers)
{
    REQUIRE_PRIVATE_NETWORK();
    const HostCase& c = GetParam();
    LoopbackHost host;
    ASSERT_EQ(host.Failure(), "");
    DunrikProcess dunrik({"127.0.0.1"}, TInput::inNull);
    ASSERT_TRUE(host.Accept());
    for (const std::string& block : c.blocks) {
        ASSERT_TRUE(host.Send(block));
        ASSERT_TRUE(host.WaitUntilRead()) << "dunrik did not read what was sent";
    }
    host.CloseWrite();
    EXPECT_EQ(dunrik.WaitForExit(kWaitMilliseconds), 0) << "the host closing ends dunrik with 0";
    bool closed = false;
    EXPECT_EQ(host.ReceiveUntilClosed(closed), c.replies);
    EXPECT_TRUE(closed);
    EXPECT_EQ(dunrik.Output(), c.printed);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DunrikAgainstHost,
    testing::Values(HostCase{"RefusesAndPrints",
                             {Bytes({255, 253, 1, 'a', 255, 251, 37, 255, 253, 3, 255, 251, 1, 255, 253, 0, 9, 27}) +
                              "one\r\ntwo\a\b\r\n"},
                             "aone\r\ntwo\a\b\r\n",
                             Bytes({255, 252, 1, 255, 254, 37, 255, 252, 0})},
                    HostCase{
                        "CommandSplitAfterIac", {Bytes({'a', 255}), Bytes({253, 1, 'b'})}, "ab", Bytes({255, 252, 1})},
                    HostCase{"CommandSplitBeforeOption", {Bytes({255, 253}), Bytes({24})}, "", Bytes({255, 252, 24})},
                    HostCase{"SubnegotiationSplitOverThreeReceives",
                             {Bytes({'a', 255, 250, 24}), Bytes({1, 's', 'e', 'c', 255}), Bytes({240, 'b'})},
                             "ab",
                             ""}),
    [](const testing::TestParamInfo<HostCase>& param) { return std::string(param.param.name); });

// Through the real connection too, a subnegotiation cut between two receives at any offset
// never reaches the screen and is never answered.
TEST(DunrikSubnegotiation, CutAtEveryOffsetNeverShows)
{
    REQUIRE_PRIVATE_NETWORK();
    const std::string stream = Bytes({'a', 255, 250, 24, 1}) + "secret" + Bytes({255, 240, 'b'});
    for (std::size_t cut = 1; cut < stream.size(); ++cut) {
        LoopbackHost host;
        ASSERT_EQ(host.Failure(), "");
        DunrikProcess dunrik({"127.0.0.1"}, TInput::inNull);
        ASSERT_TRUE(host.Accept());
        ASSERT_TRUE(host.Send(stream.substr(0, cut)));
        ASSERT_TRUE(host.WaitUntilRead()) << "cut at " << cut;
        ASSERT_TRUE(host.Send(stream.substr(cut)));
        host.CloseWrite();
        EXPECT_EQ(dunrik.WaitForExit(kWaitMilliseconds), 0) << "cut at " << cut;
        bool closed = false;
        EXPECT_EQ(host.ReceiveUntilClosed(closed), "") << "cut at " << cut;
        EXPECT_EQ(dunrik.Output(), "ab") << "cut at " << cut;
    }
}

// Piped input goes to the host byte for byte, Escape included; its end stops only the sending.
TEST(DunrikPipedInput, IsSentAsItComesAndItsEndLeavesReceivingOn)
{
    REQUIRE_PRIVATE_NETWORK();
    LoopbackHost host;
    ASSERT_EQ(host.Failure(), "");
    DunrikProcess dunrik({"127.0.0.1"}, TInput::inPipe);
    ASSERT_TRUE(host.Accept());
    const std::string typed = Bytes({'l', 's', 13, 27, 3, 0, 255, 'x'});
    ASSERT_TRUE(dunrik.WriteInput(typed));
    dunrik.CloseInput();
    EXPECT_EQ(host.ReceiveAtLeast(typed.size()), typed);
    // The keyboard thread ends with the input; the receiving and the sending threads stay.
    ASSERT_TRUE(dunrik.WaitForThreadCount(2, kWaitMilliseconds));
    ASSERT_TRUE(host.Send("still here\r\n"));
    EXPECT_TRUE(dunrik.WaitForOutput("still here\r\n", kWaitMilliseconds));
    host.CloseWrite();
    EXPECT_EQ(dunrik.WaitForExit(kWaitMilliseconds), 0);
}

// The whole of a large block is shown, whatever the pipe takes per write.
TEST(DunrikOutput, LargeStreamArrivesWhole)
{
    REQUIRE_PRIVATE_NETWORK();
    LoopbackHost host;
    ASSERT_EQ(host.Failure(), "");
    DunrikProcess dunrik({"127.0.0.1"}, TInput::inNull);
    ASSERT_TRUE(host.Accept());
    std::string text;
    for (int line = 0; text.size() < 1000000; ++line)
        text += "line " + std::to_string(line) + "\r\n";
    std::thread sender([&host, &text] {
        host.Send(text);
        host.CloseWrite();
    });
    const int status = dunrik.WaitForExit(kWaitMilliseconds);
    sender.join();
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(dunrik.Output() == text) << "got " << dunrik.Output().size() << " of " << text.size();
}

}  // namespace
