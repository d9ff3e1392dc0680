// SPDX-License-Identifier: GPL-3.0-or-later
// Which of the toolkit's platform plugins are installed, asked before the
// application object exists.
#pragma once

namespace glimmerly {

// True when a Wayland platform plugin (qt6-wayland's) is in one of the
// folders the toolkit loads platform plugins from.
bool WaylandPluginInstalled();

}  // namespace glimmerly
