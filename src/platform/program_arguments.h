// SPDX-License-Identifier: GPL-3.0-or-later
// The command line's arguments after the program's name, in UTF-8 on every
// system (Windows hands main its arguments in the local code page, where
// a name such as "logo-äö日本.BMP" would arrive as question marks).
#pragma once

#include <string>
#include <vector>

namespace glimmerly {

std::vector<std::string> ProgramArguments(int argc, char** argv);

}  // namespace glimmerly
