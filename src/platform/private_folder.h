// SPDX-License-Identifier: GPL-3.0-or-later
// A folder only the user running us can reach: $XDG_STATE_HOME/glimmerly/NAME
// (else $HOME/.local/state/glimmerly/NAME), mode 0700. What is kept there
// (install journals, records of running servers) can therefore neither be
// planted nor pinned by another account.
#pragma once

#include <string>

namespace glimmerly {

// The user's state folder: $XDG_STATE_HOME when it is an absolute path, else
// $HOME/.local/state. Not created.
std::string StateHome();

// StateHome()/glimmerly/`name`, created where missing with mode 0700 (the
// folders above it too). Throws IoError when it, or glimmerly/ above it, is
// not a real folder (a symbolic link, a file), is owned by another user, or
// can be reached by others and cannot be made private.
std::string PrivateStateFolder(const std::string& name);

}  // namespace glimmerly
