// SPDX-License-Identifier: GPL-3.0-or-later
// The environment of the programs an install starts besides mtools
// (qemu-img, qemu-nbd, nbdfuse, fusermount3): ours in the C locale, since
// their messages are read for what they say.
#pragma once

#include <string>
#include <vector>

#include "platform/run_program.h"

namespace glimmerly {

inline std::vector<std::string> HelperEnvironment() { return EnvironmentWith({"LC_", "LANG="}, {"LC_ALL=C"}); }

}  // namespace glimmerly
