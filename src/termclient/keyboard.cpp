// SPDX-License-Identifier: GPL-3.0-or-later
// Keys and piped input to the host, and the Escape that ends dunrik.
#include "termclient/keyboard.h"

#include <sys/types.h>
#include <cstddef>
#include <vector>

#include "termclient/connection.h"
#include "termclient/send_queue.h"
#include "termclient/terminal.h"

namespace {

constexpr unsigned char kEscape = 27;

ssize_t ReadSome(unsigned char* bytes, std::size_t count) { return static_cast<ssize_t>(ReadInput(bytes, count)); }

// A key the host will never get because a send failed is not our concern here: the receive
// side sees the broken connection and ends the program.
void QueueKeys(TSendQueue& queue, const unsigned char* bytes, std::size_t count)
{
    if (count > 0 && queue.Add(bytes, count) == TQueueResult::qrFull)
        GiveUpConnection();
}

[[noreturn]] void EndOnEscape(TSendQueue& queue, const unsigned char* before, std::size_t count)
{
    // The user asked to leave: keys that do not fit are not worth a message.
    if (count > 0)
        queue.Add(before, count);
    queue.WaitUntilSent(kEscapeFlushTime);
    ExitProgram(0);
}

void ReadTerminal(TSendQueue& queue)
{
    // One key, or the few keys a fast typist or a paste delivers at once.
    unsigned char keys[256];
    for (;;) {
        const ssize_t got = ReadSome(keys, sizeof keys);
        if (got <= 0)
            return;
        auto length = static_cast<std::size_t>(got);
        // An Escape with nothing after it yet: either the Escape key or the start of a sequence
        // that is still on its way. A sequence is queued whole, so nothing lands inside it.
        while (keys[length - 1] == kEscape) {
            if (length == sizeof keys) {
                // A full buffer ending in Escape: what comes before goes out, and the Escape is
                // looked at again at the front, so a lone one still ends the program.
                QueueKeys(queue, keys, length - 1);
                keys[0] = kEscape;
                length = 1;
            }
            if (!MoreInputWithin(kEscapeWaitMilliseconds))
                EndOnEscape(queue, keys, length - 1);
            const ssize_t more = ReadSome(keys + length, sizeof keys - length);
            if (more <= 0)
                EndOnEscape(queue, keys, length - 1);
            length += static_cast<std::size_t>(more);
        }
        QueueKeys(queue, keys, length);
    }
}

void ReadPipe(TSendQueue& queue)
{
    // A quarter of the queue per read: the pipe waits for room and never crowds out refusals.
    std::vector<unsigned char> bytes(kSendQueueLimit / 4);
    for (;;) {
        const ssize_t got = ReadSome(bytes.data(), bytes.size());
        if (got <= 0)
            return;
        if (queue.AddWhenRoom(bytes.data(), static_cast<std::size_t>(got)) == TQueueResult::qrClosed)
            return;
    }
}

}  // namespace

void KeyboardThread(TSendQueue& queue, bool fromTerminal)
{
    if (fromTerminal) {
        ReadTerminal(queue);
    } else {
        ReadPipe(queue);
    }
}
