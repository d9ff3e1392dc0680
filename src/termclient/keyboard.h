// SPDX-License-Identifier: GPL-3.0-or-later
// dunrik's keyboard thread: what the user types goes to the host as it comes; a lone Escape on
// a terminal ends the program; the end of standard input ends only this thread.
#pragma once

#include <chrono>

class TSendQueue;

// How long an Escape waits for the rest of a cursor or function key's sequence. Terminals send
// a key's sequence in one write, so a short wait tells the two apart.
inline constexpr int kEscapeWaitMilliseconds = 50;

// How long a lone Escape lets the keys typed before it go out. A host that has stopped reading
// gets no longer: Escape must end dunrik at once, whatever the host does.
inline constexpr std::chrono::milliseconds kEscapeFlushTime{20};

// Reads standard input and queues it for the host. fromTerminal: the input is a raw-mode
// terminal (keys, Escape ends the program; keys the host leaves unread past the queue's limit
// give the connection up); otherwise a pipe or file, whose bytes all go to the host, waiting
// for room as the host reads.
void KeyboardThread(TSendQueue& queue, bool fromTerminal);
