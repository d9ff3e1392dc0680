// SPDX-License-Identifier: GPL-3.0-or-later
// Where the running program lives.
#pragma once

#include <string>

namespace glimmerly {

// Full path of the running executable (/proc/self/exe), or "" if unknown.
std::string ExecutablePath();

}  // namespace glimmerly
