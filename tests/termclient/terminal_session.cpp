// SPDX-License-Identifier: GPL-3.0-or-later
// The terminal session of the dunrik tests: connected, raw, and restored afterwards.
#include "terminal_session.h"

#include <termios.h>

::testing::AssertionResult Session::Ready()
{
    // The members are built in declaration order, so the listener exists before dunrik starts; its
    // failure is reported first because the later steps depend on it.
    if (!host.Failure().empty())
        return ::testing::AssertionFailure() << host.Failure();
    if (!dunrik.Started())
        return ::testing::AssertionFailure() << "dunrik did not start";
    if (!host.Accept())
        return ::testing::AssertionFailure() << "dunrik did not connect";
    // Input written before raw mode would still be echoed and line-edited by the terminal.
    if (!dunrik.WaitForRawMode(kWaitMilliseconds))
        return ::testing::AssertionFailure() << "the terminal never left echo mode";
    return ::testing::AssertionSuccess();
}

// The ASSERT below leaves only this function; the calling test goes on.
void ExpectTerminalRestored(const DunrikProcess& dunrik)
{
    termios settings{};
    ASSERT_EQ(tcgetattr(dunrik.Terminal(), &settings), 0);
    EXPECT_NE(settings.c_lflag & ECHO, 0u);
    EXPECT_NE(settings.c_lflag & ICANON, 0u);
    EXPECT_NE(settings.c_lflag & ISIG, 0u);
    // With ICRNL the Enter key's carriage return arrives as the newline that ends a line.
    EXPECT_NE(settings.c_iflag & ICRNL, 0u);
}
