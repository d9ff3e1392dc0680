// SPDX-License-Identifier: GPL-3.0-or-later
// The kind of display server the application runs on, once the toolkit
// has started.
#pragma once

#include "rules/display_server.h"

namespace glimmerly {

// From the toolkit's platform, and for X11 from the server itself.
DisplayServerKind CurrentDisplayServerKind();

// Whether the window system tells where windows are (not on Wayland),
// from the toolkit's platform alone.
bool WindowPositionsKnown();

}  // namespace glimmerly
