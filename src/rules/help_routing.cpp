// SPDX-License-Identifier: GPL-3.0-or-later
// The help hook's routing (see help_routing.h).
#include "rules/help_routing.h"

namespace glimmerly {

bool F1PressedAfterKey(bool keyIsF1, bool shift, bool ctrl, bool alt) { return keyIsF1 && !shift && !ctrl && !alt; }

HelpRouting HandleHelp(std::uint16_t command, std::uint32_t data, bool& f1Pressed, THelpContext activeWindowContext)
{
    HelpRouting routing;
    if (command != HELP_CONTEXTPOPUP)
        return routing;

    if (f1Pressed) {
        // F1 asks about the window, never about the focused control.
        f1Pressed = false;
        routing.callHelp = false;
        routing.openTopic = activeWindowContext;
        return routing;
    }
    if (IsPopupContext(data))
        return routing;

    // The help button clicked on a page or window background: its full topic.
    routing.callHelp = false;
    routing.openTopic = THelpContext{data};
    return routing;
}

}  // namespace glimmerly
