// SPDX-License-Identifier: GPL-3.0-or-later
// dunrik end to end against a scripted host on a loopback port: its command line, its messages
// and exit statuses, the port it connects to, and that what the host sends is printed and
// answered through the real connection, whatever the receives cut it into. Which byte is
// printed, dropped or refused is the receive state machine's own test.
#include <gtest/gtest.h>

#include <regex>
#include <thread>

#include "dunrik_process.h"
#include "loopback_host.h"
#include "private_network.h"

namespace {

const std::string kUsage = "Usage: dunrik <host name> [<port>]\n";

TEST(DunrikCommandLine, WrongArgumentCountPrintsUsageAndFails)
{
    for (const auto& arguments : {std::vector<std::string>{}, std::vector<std::string>{"a", "23", "c"}}) {
        const TRunResult run = RunDunrik(arguments);
        EXPECT_EQ(run.Status, 1) << arguments.size() << " arguments";
        EXPECT_EQ(run.Output, kUsage) << arguments.size() << " arguments";
    }
}

TEST(DunrikCommandLine, HelpPrintsUsageAndSucceeds)
{
    for (const std::string option : {"--help", "-h"}) {
        const TRunResult run = RunDunrik({option});
        EXPECT_EQ(run.Status, 0) << option;
        EXPECT_EQ(run.Output, kUsage) << option;
    }
}

TEST(DunrikCommandLine, VersionPrintsTheVersionAndSucceeds)
{
    const TRunResult run = RunDunrik({"--version"});
    EXPECT_EQ(run.Status, 0);
    EXPECT_TRUE(std::regex_match(run.Output, std::regex("dunrik [0-9]+(\\.[0-9]+)*\n"))) << run.Output;
}

TEST(DunrikCommandLine, UnknownHostIsReported)
{
    REQUIRE_PRIVATE_NETWORK();  // no resolver is reachable there, so the lookup fails at once
    const TRunResult run = RunDunrik({"no-such-host.invalid"});
    EXPECT_EQ(run.Status, 1);
    EXPECT_EQ(run.Output, "Can't get host: no-such-host.invalid\n");
}

TEST(DunrikCommandLine, RefusedConnectionIsAConnectError)
{
    REQUIRE_PRIVATE_NETWORK();
    for (const std::string host : {"127.0.0.1", "::1"}) {
        const TRunResult run = RunDunrik({host});
        EXPECT_EQ(run.Status, 255) << host;
        EXPECT_EQ(run.Output, "Connect Error\n") << host;
    }
}

TEST(DunrikCommandLine, BadPortIsReported)
{
    for (const std::string port : {"0", "65536", "99999999999999999999", "-1", "23x", "", "no-such-service"}) {
        const TRunResult run = RunDunrik({"127.0.0.1", port});
        EXPECT_EQ(run.Status, 1) << port;
        EXPECT_EQ(run.Output, "Bad port: " + port + " (a number from 1 to 65535 or a service name)\n") << port;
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
    EXPECT_EQ(run.Output, "Connect Error\n");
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
