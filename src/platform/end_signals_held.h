// SPDX-License-Identifier: GPL-3.0-or-later
// The termination signals (SIGTERM, SIGINT, SIGHUP) held back while a
// change that must not stop half way is made: for as long as the object
// lives such a signal only is noted (and the programs we start inherit it
// blocked, so they finish too); when it goes, the signal is delivered as
// it would have been, and the program ends with the change finished or undone.
// Holds may nest (the outermost one counts); one thread at a time.
#pragma once

namespace glimmerly {

class EndSignalsHeld {
public:
    EndSignalsHeld();
    ~EndSignalsHeld();
    EndSignalsHeld(const EndSignalsHeld&) = delete;
    EndSignalsHeld& operator=(const EndSignalsHeld&) = delete;
};

}  // namespace glimmerly
