// SPDX-License-Identifier: GPL-3.0-or-later
// A connected dunrik on a pseudo-terminal in raw mode, with its scripted host, and the check
// that the terminal is back to normal once dunrik has gone.
#pragma once

#include <gtest/gtest.h>

#include "dunrik_process.h"
#include "loopback_host.h"

struct Session {
    LoopbackHost host;
    DunrikProcess dunrik{{"127.0.0.1"}, TInput::inTerminal};

    ::testing::AssertionResult Ready();
};

// After dunrik has gone, the terminal must echo and edit lines again.
void ExpectTerminalRestored(const DunrikProcess& dunrik);
