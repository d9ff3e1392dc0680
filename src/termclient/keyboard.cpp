// SPDX-License-Identifier: GPL-3.0-or-later
// Keys and piped input to the host, and the Escape that ends dunrik.
#include "termclient/keyboard.h"

#include <poll.h>
#include <unistd.h>
#include <cerrno>
#include <cstddef>
#include <vector>

#include "termclient/connection.h"
#include "termclient/terminal.h"

namespace {

constexpr unsigned char kEscape = 27;

ssize_t ReadSome(unsigned char* bytes, std::size_t count)
{
    ssize_t result = 0;
    do {
        result = read(STDIN_FILENO, bytes, count);
    } while (result < 0 && errno == EINTR);
    return result;
}

bool MoreInputWithin(int milliseconds)
{
    pollfd input{STDIN_FILENO, POLLIN, 0};
    int ready = 0;
    do {
        ready = poll(&input, 1, milliseconds);
    } while (ready < 0 && errno == EINTR);
    return ready > 0;
}

// A send that fails or stops short is not our concern here: the receive side sees a broken
// connection and ends the program.
void SendKeys(int socket, const unsigned char* bytes, std::size_t count)
{
    if (count > 0)
        SendAll(socket, bytes, count);
}

[[noreturn]] void EndOnEscape(int socket, const unsigned char* before, std::size_t count)
{
    SendKeys(socket, before, count);
    ExitProgram(0);
}

void ReadTerminal(int socket)
{
    // One key, or the few keys a fast typist or a paste delivers at once.
    unsigned char keys[256];
    for (;;) {
        const ssize_t got = ReadSome(keys, sizeof keys);
        if (got <= 0)
            return;
        auto length = static_cast<std::size_t>(got);
        // An Escape with nothing after it yet: either the Escape key or the start of a sequence
        // that is still on its way. A sequence goes to the host whole, in one send.
        while (keys[length - 1] == kEscape) {
            if (length == sizeof keys) {
                // A full buffer ending in Escape: what comes before goes out, and the Escape is
                // looked at again at the front, so a lone one still ends the program.
                SendKeys(socket, keys, length - 1);
                keys[0] = kEscape;
                length = 1;
            }
            if (!MoreInputWithin(kEscapeWaitMilliseconds))
                EndOnEscape(socket, keys, length - 1);
            const ssize_t more = ReadSome(keys + length, sizeof keys - length);
            if (more <= 0)
                EndOnEscape(socket, keys, length - 1);
            length += static_cast<std::size_t>(more);
        }
        SendKeys(socket, keys, length);
    }
}

void ReadPipe(int socket)
{
    std::vector<unsigned char> bytes(65536);
    for (;;) {
        const ssize_t got = ReadSome(bytes.data(), bytes.size());
        if (got <= 0)
            return;
        SendKeys(socket, bytes.data(), static_cast<std::size_t>(got));
    }
}

}  // namespace

void KeyboardThread(int socket, bool fromTerminal)
{
    if (fromTerminal) {
        ReadTerminal(socket);
    } else {
        ReadPipe(socket);
    }
}
