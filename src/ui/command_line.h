// SPDX-License-Identifier: GPL-3.0-or-later
// glimmerly's own command line: --help, --version and the files to open.
// The toolkit's options are taken out before the files are read.
#pragma once

#include <string>
#include <vector>

namespace glimmerly {

extern const char* const kGlimmerlyUsage;

struct GlimmerlyCommandLine {
    enum Action { Run, Help, Version, UnknownOption } action = Run;
    std::vector<std::string> files;  // Run: in the order given
    std::string unknown;             // UnknownOption: the first one
};

// `args` without the program's name. --help (-h) and --version win over
// anything else before "--"; after "--" every argument is a file.
GlimmerlyCommandLine ReadGlimmerlyCommandLine(const std::vector<std::string>& args);

}  // namespace glimmerly
