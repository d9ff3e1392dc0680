// SPDX-License-Identifier: GPL-3.0-or-later
// The kinds of display server the window program meets, and what each
// allows of "Preview at 640x400" and of remembered window positions.
#pragma once

#include <optional>
#include <string>

namespace glimmerly {

enum class DisplayServerKind {
    X11,       // an X server of its own (Xorg, Xvfb, ...): RandR changes the real mode
    XWayland,  // an X server inside a Wayland compositor: mode changes are only played to the asker
    Wayland,   // a Wayland compositor, spoken to directly
    Other,     // no display server (offscreen, VNC, a framebuffer)
};

// Why "Preview at 640x400" is not offered on that kind of server, or
// nothing where the display test decides (X11, whose outcome the settings
// keep as "Settings"/CanDo640x400). No other kind tests or stores anything,
// so one kind's answer never decides another's.
std::optional<std::string> ModeSwitchUnavailable(DisplayServerKind kind);

// What the window says, once, when the server accepted the switch to
// 640x400 but the screen stayed as it was.
std::string ModeSwitchDidNotTakeNotice(int screenWidth, int screenHeight);
// The check box's reason once that happened.
std::string ModeSwitchDidNotTakeReason();

// Whether the window system tells programs where their windows are. Where
// it does not (Wayland), remembered positions are left as they are.
bool ReportsWindowPositions(DisplayServerKind kind);

}  // namespace glimmerly
