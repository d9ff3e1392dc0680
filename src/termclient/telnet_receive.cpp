// SPDX-License-Identifier: GPL-3.0-or-later
// The receive state machine of dunrik: printing, dropping and refusing, byte by byte.
#include "termclient/telnet_receive.h"

#include <array>
#include <cstring>

namespace {

// The bytes shown as they are: printable ASCII, carriage return, line feed, bell, backspace.
constexpr std::array<bool, 256> ShownBytes()
{
    std::array<bool, 256> shown{};
    for (int b = 32; b <= 126; ++b)
        shown[static_cast<std::size_t>(b)] = true;
    for (const int b : {13, 10, 7, 8})
        shown[static_cast<std::size_t>(b)] = true;
    return shown;
}
constexpr std::array<bool, 256> kShown = ShownBytes();

// The host asked us to do something (DO) we never do, or offered to do something (WILL) we do
// not want: refuse it. Echo and suppress-go-ahead offers stay unanswered so the host keeps
// echoing what the user types; DO suppress-go-ahead is taken silently.
unsigned char RefusalFor(unsigned char command, unsigned char option)
{
    if (command == kDO && option != kOptionSuppressGoAhead)
        return kWONT;
    if (command == kWILL && option != kOptionEcho && option != kOptionSuppressGoAhead)
        return kDONT;
    return 0;
}

}  // namespace

ssize_t SendAll(const SendFunction& sendSome, const unsigned char* bytes, std::size_t count)
{
    std::size_t sent = 0;
    while (sent < count) {
        const ssize_t result = sendSome(bytes + sent, count - sent);
        if (result <= 0)
            return result;
        sent += static_cast<std::size_t>(result);
    }
    return static_cast<ssize_t>(count);
}

void HandleReceived(TelnetReceiveState& state, const unsigned char* block, ssize_t length, const SendFunction& reply,
                    std::string& printed)
{
    if (length <= 0)
        return;
    const auto count = static_cast<std::size_t>(length);
    // Nothing a block holds prints more than the block, so the output is sized once.
    const std::size_t before = printed.size();
    printed.resize(before + count);
    char* out = printed.data() + before;
    std::size_t shown = 0;
    // Kept in locals: the output writes could otherwise alias the state and slow every byte.
    unsigned char sawIAC = state.SawIAC;
    unsigned char pendingCommand = state.PendingCommand;
    bool inSubnegotiation = state.InSubnegotiation != 0;
    std::size_t subnegotiationBytes = state.SubnegotiationBytes;
    for (std::size_t i = 0; i < count; ++i) {
        if (inSubnegotiation) {
            if (subnegotiationBytes == kSubnegotiationLimit) {
                // Never ended: what follows is the session again.
                inSubnegotiation = false;
            } else {
                const unsigned char b = block[i];
                ++subnegotiationBytes;
                if (sawIAC == 0) {
                    if (b == kIAC)
                        sawIAC = kIAC;
                    continue;
                }
                sawIAC = 0;
                if (b == kIAC)
                    continue;  // a data byte 255 of the subnegotiation
                inSubnegotiation = false;
                if (b == kSE)
                    continue;
                // Any other command ends it too, and is taken as the command it is.
                sawIAC = kIAC;
            }
        }
        if (pendingCommand == 0 && sawIAC == 0) {
            // Plain text, the bulk of any stream, is copied a run at a time.
            std::size_t end = i;
            while (end < count && kShown[block[end]])
                ++end;
            std::memcpy(out + shown, block + i, end - i);
            shown += end - i;
            i = end;
            if (i == count)
                break;
        }
        const unsigned char b = block[i];
        if (pendingCommand != 0) {
            const unsigned char refusal = RefusalFor(pendingCommand, b);
            if (refusal != 0) {
                const unsigned char answer[3] = {kIAC, refusal, b};
                // A refusal that cannot go out whole leaves the connection in an unknown state: the
                // rest of this block is dropped and the command stays pending.
                if (SendAll(reply, answer, sizeof answer) != static_cast<ssize_t>(sizeof answer))
                    break;
            }
            pendingCommand = 0;
        } else if (sawIAC != 0) {
            if (b == kWILL || b == kWONT || b == kDO || b == kDONT) {
                pendingCommand = b;
            } else if (b == kSB) {
                inSubnegotiation = true;
                subnegotiationBytes = 0;
            }
            sawIAC = 0;
        } else if (b == kIAC) {
            sawIAC = kIAC;
        } else if (kShown[b]) {
            out[shown++] = static_cast<char>(b);
        }
    }
    state.SawIAC = sawIAC;
    state.PendingCommand = pendingCommand;
    state.InSubnegotiation = inSubnegotiation ? 1 : 0;
    state.SubnegotiationBytes = subnegotiationBytes;
    printed.resize(before + shown);
}
