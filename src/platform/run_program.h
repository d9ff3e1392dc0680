// SPDX-License-Identifier: GPL-3.0-or-later
// Runs another program without a shell: an argument vector, an environment
// of our choosing, no standard input, and its output and exit status caught.
#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace glimmerly {

struct ProgramRun {
    bool started = false;   // false: the program could not be started (see startError)
    int startError = 0;     // errno of the failed start, e.g. ENOENT for a missing program
    int exitStatus = -1;    // exit status; 128 + signal number when a signal ended it
    bool timedOut = false;  // ended by us (SIGKILL) when its time limit ran out
    std::string out;
    std::string err;
    bool succeeded() const { return started && exitStatus == 0; }
};

// Runs argv[0], looked up on this process's PATH, with `environment`
// ("NAME=value" entries) as its whole environment. Standard input is
// /dev/null, so a program that would ask a question gets end of file.
ProgramRun RunProgram(const std::vector<std::string>& argv, const std::vector<std::string>& environment);

// The same, the program inheriting `passedFds` (descriptors of this process)
// as its descriptors 3, 4, ... in that order, so that it can reach a file we
// opened through /proc/self/fd/3 rather than through a name of the user's.
// No other descriptor of ours reaches it.
ProgramRun RunProgram(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
                      const std::vector<int>& passedFds);

// The same, ended by SIGKILL once `limit` has passed (a program that may
// wait for ever: an open of a FIFO, a read of a dead network share).
ProgramRun RunProgram(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
                      const std::vector<int>& passedFds, std::chrono::milliseconds limit);

// This process's environment without the variables whose names start with
// one of `dropPrefixes`, followed by `extra`.
std::vector<std::string> EnvironmentWith(const std::vector<std::string>& dropPrefixes,
                                         const std::vector<std::string>& extra);

}  // namespace glimmerly
