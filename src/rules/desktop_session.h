// SPDX-License-Identifier: GPL-3.0-or-later
// Whether the window program can hope for a desktop session, asked before
// the toolkit starts (which would otherwise abort with its own message),
// and what it says when there is none.
#pragma once

#include <optional>
#include <string>

namespace glimmerly {

struct SessionFacts {
    std::optional<std::string> qpaPlatform;     // QT_QPA_PLATFORM, when set
    std::optional<std::string> display;         // DISPLAY
    std::optional<std::string> waylandDisplay;  // WAYLAND_DISPLAY
    // Asked only when it decides: can an X server be reached at DISPLAY?
    bool (*canOpenXDisplay)() = nullptr;
};

// The message to print before exiting with 1, or nothing when the program
// should start. A chosen platform (QT_QPA_PLATFORM, e.g. offscreen) is
// taken as it is; otherwise an X11 or Wayland session must be there.
std::optional<std::string> NoDesktopSessionMessage(const SessionFacts& facts);

// The facts of this process's environment.
SessionFacts CurrentSessionFacts(bool (*canOpenXDisplay)());

}  // namespace glimmerly
