// SPDX-License-Identifier: GPL-3.0-or-later
// The help hook's routing: which help requests show a control's pop-up and
// which open a window's or page's full topic. Pure; the help viewer only
// carries out the decision.
#pragma once

#include <cstdint>
#include <optional>

#include "helpfile/help_contexts.h"
#include "helpfile/help_file.h"

namespace glimmerly {

// The help commands the program issues, with their traditional numbers.
enum THelpCommand : std::uint16_t {
    HELP_CONTEXT = 1,
    HELP_QUIT = 2,
    HELP_CONTEXTPOPUP = 8,
    HELP_FINDER = 11,
};

// What F1Pressed becomes after a key press in a window that previews keys:
// true for F1 with no Shift, Ctrl or Alt held, false for any other key.
bool F1PressedAfterKey(bool keyIsF1, bool shift, bool ctrl, bool alt);

struct HelpRouting {
    bool callHelp = true;  // still true: the command goes on to the viewer unchanged
    // Set when the hook opens this full topic itself instead (callHelp is then
    // false and the hook returns what opening it returned; otherwise false).
    std::optional<THelpContext> openTopic;
    bool operator==(const HelpRouting&) const = default;
};

// The help hook. `data` is the command's data word (for the two context
// commands, the context number). `f1Pressed` is read and cleared; `activeWindowContext` is
// the help context of the window that has the focus (on the main window,
// that of the page shown).
HelpRouting HandleHelp(std::uint16_t command, std::uint32_t data, bool& f1Pressed, THelpContext activeWindowContext);

}  // namespace glimmerly
