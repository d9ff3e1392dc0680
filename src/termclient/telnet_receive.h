// SPDX-License-Identifier: GPL-3.0-or-later
// The receive side of dunrik's telnet dialogue: which bytes of the host's stream reach the
// screen, and which of the host's option requests are refused. Every byte is hostile: the state
// survives any split of the stream into blocks and no count or order from the host is trusted.
#pragma once

#include <sys/types.h>
#include <cstddef>
#include <functional>
#include <string>

inline constexpr unsigned char kIAC = 255;
inline constexpr unsigned char kDONT = 254;
inline constexpr unsigned char kDO = 253;
inline constexpr unsigned char kWONT = 252;
inline constexpr unsigned char kWILL = 251;
inline constexpr unsigned char kSB = 250;
inline constexpr unsigned char kSE = 240;
inline constexpr unsigned char kOptionEcho = 1;
inline constexpr unsigned char kOptionSuppressGoAhead = 3;

// The most bytes a subnegotiation may run to after its IAC SB. A host's own subnegotiations
// (terminal type, environment requests) are a few dozen bytes; one that has not ended by then
// ends there, so a lost IAC SE cannot hide the rest of the session.
inline constexpr std::size_t kSubnegotiationLimit = 1024;

// What is left over from one received block for the next: all 0 at the start.
struct TelnetReceiveState {
    unsigned char SawIAC = 0;             // 255 right after an IAC in the data or the subnegotiation
    unsigned char PendingCommand = 0;     // WILL, WONT, DO or DONT whose option byte comes next
    unsigned char InSubnegotiation = 0;   // 1 between IAC SB and IAC SE: nothing there is shown
    std::size_t SubnegotiationBytes = 0;  // how many bytes of it have come so far
};

// One send call: returns how many bytes went out, 0, or -1 on failure (as send(2) does).
using SendFunction = std::function<ssize_t(const unsigned char* bytes, std::size_t count)>;

// Sends all count bytes through repeated calls; returns count, or the 0 or -1 of the call that
// stopped it.
ssize_t SendAll(const SendFunction& sendSome, const unsigned char* bytes, std::size_t count);

// Handles one received block: appends the bytes to show to printed and sends the refusals
// through reply. A subnegotiation (IAC SB ... IAC SE) is dropped whole and answered with
// nothing; inside it IAC IAC is a data byte, and an IAC with any other command ends it and
// counts as that command. A length of 0 or less (closed or failed receive) does nothing.
void HandleReceived(TelnetReceiveState& state, const unsigned char* block, ssize_t length, const SendFunction& reply,
                    std::string& printed);
