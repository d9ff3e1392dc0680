// SPDX-License-Identifier: GPL-3.0-or-later
// The display questions and changes of glimmerly: can the screen
// show 640x400, and switching to 640x400 and back for the preview. X11 (RandR) where built with it; "cannot"
// everywhere else. Never part of glimmerly_core.
#pragma once

#include <memory>

namespace glimmerly {

// True when the X server named by DISPLAY answers; true as well where the
// program is built without X11 (the toolkit then finds out for itself).
bool DisplayCanBeOpened();

// True when the X server's primary output (or, without one, its first
// connected output) lists a 640x400 mode. False without an X display.
bool DisplayCanSwitchTo640x400();

// True when the X server named by DISPLAY is XWayland: an X server that
// lives inside a Wayland compositor, whose mode changes are played to the
// client that asks for them while the screen itself stays as it is.
bool DisplayIsXWayland();

// Switches the primary output to 640x400 for as long as the object lives,
// and the screen's size with it when that output is the only one lit, so
// that windows see a 640x400 screen. The switch is read back through a
// connection of its own: a server that accepts it but whose screen stays
// as it was is put back at once. `active()` is true only while the screen
// really is at 640x400. The destructor puts both back.
class DisplayModeChange {
public:
    enum Outcome {
        Changed,     // the screen is at 640x400
        Refused,     // the server refused, or offers no 640x400 mode: nothing changed
        DidNotTake,  // the server said yes, the screen stayed as it was; put back
    };

    DisplayModeChange();
    ~DisplayModeChange();
    DisplayModeChange(const DisplayModeChange&) = delete;
    DisplayModeChange& operator=(const DisplayModeChange&) = delete;

    bool active() const;
    Outcome outcome() const { return outcome_; }

    struct State;

private:
    void putBack();

    std::unique_ptr<State> state_;
    Outcome outcome_ = Refused;
};

}  // namespace glimmerly
