// SPDX-License-Identifier: GPL-3.0-or-later
// Which desktop session the window program starts on, decided before the
// toolkit starts (which would otherwise abort with its own message on a
// dead display or a missing platform plugin), and what it says when it
// falls back to another session or finds none.
#pragma once

#include <optional>
#include <string>

namespace glimmerly {

struct SessionFacts {
    std::optional<std::string> qpaPlatform;     // QT_QPA_PLATFORM, when set
    std::optional<std::string> display;         // DISPLAY
    std::optional<std::string> waylandDisplay;  // WAYLAND_DISPLAY
    std::optional<std::string> waylandSocket;   // WAYLAND_SOCKET: a connection handed over by number
    std::optional<std::string> runtimeDir;      // XDG_RUNTIME_DIR
    // Whether the toolkit's Wayland platform plugin is installed.
    bool waylandPluginInstalled = true;
    // Asked only when they decide: can an X server be reached at DISPLAY,
    // does a Wayland compositor listen on the socket at this path?
    bool (*canOpenXDisplay)() = nullptr;
    bool (*waylandSocketAccepts)(const std::string& path) = nullptr;
};

struct SessionChoice {
    // The platform the toolkit is to take (QT_QPA_PLATFORM), when the
    // program starts.
    std::optional<std::string> platform;
    // Said on the error stream before starting: a session was passed over.
    std::optional<std::string> warning;
    // Said before exiting with 1: there is no session to start on.
    std::optional<std::string> failure;
};

// The session to start on. A chosen platform list (QT_QPA_PLATFORM, such as
// "wayland;xcb" or "offscreen") is tried in its order; otherwise Wayland
// where WAYLAND_DISPLAY is set, then X11 where DISPLAY is. A Wayland
// display whose socket does not answer, or that the toolkit has no plugin
// for, and an X display that does not answer, are passed over with a
// warning; with none left, the program says what is missing.
SessionChoice ChooseDesktopSession(const SessionFacts& facts);

// The socket a Wayland client connects to: WAYLAND_DISPLAY (default
// "wayland-0") as it is when absolute, else in XDG_RUNTIME_DIR; "" when
// the runtime folder is not set.
std::string WaylandSocketPath(const SessionFacts& facts);

// The facts of this process's environment; whether the Wayland plugin is
// installed is the toolkit's to say, and filled in by the caller.
SessionFacts CurrentSessionFacts(bool (*canOpenXDisplay)(), bool (*waylandSocketAccepts)(const std::string&));

}  // namespace glimmerly
