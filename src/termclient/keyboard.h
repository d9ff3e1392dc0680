// SPDX-License-Identifier: GPL-3.0-or-later
// dunrik's keyboard thread: what the user types goes to the host as it comes; a lone Escape on
// a terminal ends the program; the end of standard input ends only this thread.
#pragma once

// How long an Escape waits for the rest of a cursor or function key's sequence. Terminals send
// a key's sequence in one write, so a short wait tells the two apart.
inline constexpr int kEscapeWaitMilliseconds = 50;

// Reads standard input and sends it over socket. fromTerminal: the input is a raw-mode terminal
// (keys, Escape ends the program); otherwise a pipe or file, whose bytes all go to the host.
void KeyboardThread(int socket, bool fromTerminal);
