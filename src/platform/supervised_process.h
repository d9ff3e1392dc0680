// SPDX-License-Identifier: GPL-3.0-or-later
// A helper program that runs beside us for a while (a block-device server,
// a FUSE driver) and must never outlive us: it starts with no blocked
// signals, in a process group of its own (a terminal's Ctrl-C reaches us,
// and we end it), and with SIGTERM sent to it by the kernel should we die
// first, even by SIGKILL. It is ended by its own process id.
#pragma once

#include <string>
#include <vector>

namespace glimmerly {

class SupervisedProcess {
public:
    // Starts argv[0] (an absolute path or one found on PATH) with
    // `environment` as its whole environment, standard input /dev/null,
    // standard output and error caught, and `passedFds` as its descriptors
    // 3, 4, ... in that order. started() is false when it could not be run.
    SupervisedProcess(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
                      const std::vector<int>& passedFds = {});
    // Ends it (SIGTERM, then SIGKILL after a while) when it still runs.
    ~SupervisedProcess();
    SupervisedProcess(const SupervisedProcess&) = delete;
    SupervisedProcess& operator=(const SupervisedProcess&) = delete;

    bool started() const { return pid_ > 0; }
    int startError() const { return startError_; }
    int pid() const { return pid_; }
    // Whether it still runs; reaps it once it has ended.
    bool running();
    // Its exit status once ended (128 + signal), -1 while it runs.
    int exitStatus() const { return status_; }
    // Waits up to `milliseconds` for it to end by itself; true when it has.
    bool waitFor(int milliseconds);
    // SIGTERM, a wait of `milliseconds`, then SIGKILL; reaps it.
    void end(int milliseconds = 3000);
    // What it wrote to its standard error (and output) so far.
    std::string output();

private:
    int pid_ = -1;
    int startError_ = 0;
    int status_ = -1;
    int outRead_ = -1;
    std::string caught_;
};

}  // namespace glimmerly
