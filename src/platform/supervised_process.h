// SPDX-License-Identifier: GPL-3.0-or-later
// A helper program that runs beside us for a while (a block-device server,
// a FUSE driver) and must never outlive us: it starts with no blocked
// signals, in a process group of its own (a terminal's Ctrl-C reaches us,
// and we end it), and with a signal (SIGTERM unless told) sent to it by the
// kernel should we die first, even by SIGKILL. It is ended as a group, by
// its own process id, before it is reaped (so the group's number is still
// its own).
//
// The kernel sends that signal when the thread that started the helper
// ends, not the process: start it from a thread that lives as long as the
// helper is needed (the program's main thread, or the one that holds the
// object throughout), and end it on that thread.
#pragma once

#include <csignal>
#include <functional>
#include <string>
#include <vector>

namespace glimmerly {

class SupervisedProcess {
public:
    // Starts argv[0] (an absolute path or one found on PATH) with
    // `environment` as its whole environment, standard input /dev/null,
    // standard output and error caught, and `passedFds` as its descriptors
    // 3, 4, ... in that order. started() is false when it could not be run.
    // `deathSignal` is what it gets should we die first. `beforeExec` runs
    // here with the child's process id once it is forked, and the child
    // waits for it before it runs the program: a record of it made there
    // exists before the program does anything (if we die meanwhile, the
    // child ends without running it). Should `beforeExec` throw, the child
    // is ended and the exception goes on. `confinement`, when not -1, is a
    // ruleset of WriteConfinement that the child takes on before it runs
    // the program (it does not run when that fails).
    SupervisedProcess(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
                      const std::vector<int>& passedFds = {}, int deathSignal = SIGTERM,
                      const std::function<void(int pid)>& beforeExec = {}, int confinement = -1);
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
