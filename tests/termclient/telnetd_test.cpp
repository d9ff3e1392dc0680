// SPDX-License-Identifier: GPL-3.0-or-later
// dunrik against a real telnet daemon: Debian's inetutils telnetd, started for the connection
// as inetd would start it, with a shell in place of login, on loopback port 23.
#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <csignal>

#include "dunrik_process.h"
#include "loopback_host.h"
#include "private_network.h"

namespace {

constexpr const char* kTelnetd = "/usr/sbin/telnetd";

// The daemon on the accepted connection, as its standard input, output and error.
pid_t StartDaemon(int connection)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    for (const int fd : {0, 1, 2})
        posix_spawn_file_actions_adddup2(&actions, connection, fd);
    char* argv[] = {const_cast<char*>(kTelnetd), const_cast<char*>("-h"), const_cast<char*>("-E"),
                    const_cast<char*>("/bin/sh"), nullptr};
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, kTelnetd, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    return spawned == 0 ? pid : -1;
}

TEST(DunrikRealPeer, RunsACommandThroughInetutilsTelnetd)
{
    REQUIRE_PRIVATE_NETWORK();
    if (access(kTelnetd, X_OK) != 0) {
        GTEST_SKIP() << kTelnetd << " is missing (Debian package inetutils-telnetd)";
    }
    LoopbackHost listener;
    ASSERT_EQ(listener.Failure(), "");
    DunrikProcess dunrik({"127.0.0.1"}, TInput::inPipe);
    ASSERT_TRUE(listener.Accept());
    const int connection = listener.TakeConnection();
    const pid_t daemon = StartDaemon(connection);
    close(connection);
    ASSERT_GT(daemon, 0);

    // The shell's prompt shows that the daemon got past its option negotiation with us.
    const bool prompted = dunrik.WaitForOutput("# ", 10000) || dunrik.WaitForOutput("$ ", 100);
    EXPECT_TRUE(prompted) << "no prompt; output so far: " << dunrik.Output();
    if (prompted) {
        // Only the shell can turn this into "dunrik-42".
        ASSERT_TRUE(dunrik.WriteInput("echo dunrik-$((6*7))\r"));
        EXPECT_TRUE(dunrik.WaitForOutput("dunrik-42\r\n", 10000)) << dunrik.Output();
        ASSERT_TRUE(dunrik.WriteInput("exit\r"));
        dunrik.CloseInput();
        EXPECT_EQ(dunrik.WaitForExit(10000), 0) << "the daemon closing the connection ends dunrik";
    }
    int status = 0;
    if (waitpid(daemon, &status, WNOHANG) == 0) {
        kill(daemon, SIGKILL);
        waitpid(daemon, &status, 0);
    }
}

}  // namespace
