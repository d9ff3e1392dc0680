// SPDX-License-Identifier: GPL-3.0-or-later
// The user's terminal while dunrik runs: raw keys (no echo, no line editing, no signal keys),
// and the saved settings put back on every way out, including SIGTERM and SIGHUP (on Windows:
// the console's modes, put back on Ctrl+C, Ctrl+Break and the console's closing). posix/ and
// windows/ each implement it.
#pragma once

#include <cstddef>
#include <string>

// Switches standard input to raw mode when it is a terminal; returns whether it did.
bool EnterRawMode();

// Puts the saved terminal settings back; safe in a signal handler and from any thread.
void RestoreTerminal();

// SIGTERM, SIGHUP, SIGINT and SIGQUIT restore the terminal and then end the program as the
// signal would have; SIGPIPE is ignored (a closed connection shows as a failed send).
void InstallSignalHandlers();

// One read of standard input (keys, or a pipe's bytes): the count read, 0 at its end, -1 on a
// failure.
long ReadInput(unsigned char* bytes, std::size_t count);

// Whether more keys arrive on the terminal within the time given.
bool MoreInputWithin(int milliseconds);

// Writes all bytes to standard output as they are, without any translation of line ends;
// gives up quietly when there is nowhere to show them.
void WriteOutput(const std::string& bytes);

// Restores the terminal and ends the process at once, whichever thread calls it.
[[noreturn]] void ExitProgram(int status);

// The same, saying why on standard error once the terminal is back to normal.
[[noreturn]] void ExitProgramSaying(int status, const char* why);
