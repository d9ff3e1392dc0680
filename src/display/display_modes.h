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

// Switches the primary output to 640x400 for as long as the object lives,
// and the screen's size with it when that output is the only one lit, so
// that windows see a 640x400 screen; `active()` is false when the switch
// could not be made (nothing changed). The destructor puts both back.
class DisplayModeChange {
public:
    DisplayModeChange();
    ~DisplayModeChange();
    DisplayModeChange(const DisplayModeChange&) = delete;
    DisplayModeChange& operator=(const DisplayModeChange&) = delete;

    bool active() const;

    struct State;

private:
    std::unique_ptr<State> state_;
};

}  // namespace glimmerly
