// SPDX-License-Identifier: GPL-3.0-or-later
#include "rules/display_server.h"

namespace glimmerly {

// Supplies the texts that tell the user why the preview cannot change the screen's mode, and says
// which display servers report window positions. An empty result from ModeSwitchUnavailable means
// that the kind of display does not rule a switch out. The display may still accept a switch and
// leave the screen as it was; the two DidNotTake texts are for that case.
std::optional<std::string> ModeSwitchUnavailable(DisplayServerKind kind)
{
    switch (kind) {
    case DisplayServerKind::X11:
        return std::nullopt;
    case DisplayServerKind::XWayland:
        return std::string("Not under XWayland: the Wayland compositor keeps the screen's own mode, so the preview "
                           "shows the logo scaled on the screen as it is.");
    case DisplayServerKind::Wayland:
        return std::string("Not on Wayland: programs cannot change the screen's mode there, so the preview shows the "
                           "logo scaled on the screen as it is.");
    // Leaves the switch for the return below, which also catches a value outside the enumerators.
    case DisplayServerKind::Other:
        break;
    }
    return std::string("Only on an X11 display: there is no screen mode to change here.");
}

std::string ModeSwitchDidNotTakeNotice(int screenWidth, int screenHeight)
{
    return "The display accepted the switch to 640x400, but the screen stayed at " + std::to_string(screenWidth) + "x" +
           std::to_string(screenHeight) +
           ". The preview showed the logo on the screen as it is; \"Preview at 640x400\" stays off on this display.";
}

std::string ModeSwitchDidNotTakeReason()
{
    return "This display accepted the switch to 640x400 without changing the screen.";
}

// XWayland counts as reporting positions, although it is refused a mode switch above.
bool ReportsWindowPositions(DisplayServerKind kind) { return kind != DisplayServerKind::Wayland; }

}  // namespace glimmerly
