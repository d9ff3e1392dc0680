// SPDX-License-Identifier: GPL-3.0-or-later
// Termination signals (SIGTERM, SIGINT, SIGHUP) turned into something an
// event loop can wait on: while a relay lives, such a signal writes its number
// into a pipe instead of ending the program, so that the program can undo
// what must not outlive it (a changed display mode) and then end as the
// signal asked.
#pragma once

namespace glimmerly {

class SignalRelay {
public:
    // Installs the handlers; throws IoError when the pipe cannot be made.
    // Only one relay may live at a time.
    SignalRelay();
    // Puts back the handlers that were there before.
    ~SignalRelay();
    SignalRelay(const SignalRelay&) = delete;
    SignalRelay& operator=(const SignalRelay&) = delete;

    // Readable once a signal has arrived.
    int fd() const { return readEnd_; }
    // The number of a signal that arrived, or 0 when none is waiting.
    int takeSignal();

    // Ends the program as `signal` would have without the relay: its default
    // action, raised again (an exit with 128 + signal should it not end it).
    [[noreturn]] static void EndWith(int signal);

private:
    int readEnd_ = -1;
};

}  // namespace glimmerly
