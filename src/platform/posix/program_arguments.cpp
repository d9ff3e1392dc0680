// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/program_arguments.h"

namespace glimmerly {

// Copies the arguments after the program name; an argc of 0 or 1 gives an empty list.
std::vector<std::string> ProgramArguments(int argc, char** argv)
{
    return argc > 1 ? std::vector<std::string>(argv + 1, argv + argc) : std::vector<std::string>{};
}

}  // namespace glimmerly
