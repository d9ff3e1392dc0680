// SPDX-License-Identifier: GPL-3.0-or-later
// Display modes where the program is built without X11: it cannot switch
// (see display_modes.h).
#include "display/display_modes.h"

namespace glimmerly {

bool DisplayCanBeOpened() { return true; }
bool DisplayCanSwitchTo640x400() { return false; }
bool DisplayIsXWayland() { return false; }

struct DisplayModeChange::State {};
DisplayModeChange::DisplayModeChange() = default;
DisplayModeChange::~DisplayModeChange() = default;
void DisplayModeChange::putBack() {}
bool DisplayModeChange::active() const { return false; }

}  // namespace glimmerly
