// SPDX-License-Identifier: GPL-3.0-or-later
// Starting a helper program that can write no file but one: its writes are
// confined by the kernel (Landlock) to the one file we opened for it (and
// /dev/null) and to making and removing sockets in one folder of ours, whatever names it is
// later told or finds inside the files it reads. Reading is left free.
//
// The confinement is taken by a thread of our own, which then starts the
// helper (it inherits the confinement) and stays, parked, for as long as
// the object lives: a child's parent-death signal follows the thread that
// started it, and the rest of this process is never confined.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace glimmerly {

class WriteConfinedStarter {
public:
    // `writableFd`: the one file the helper may write; `socketFolder`: where
    // it may make and remove its socket.
    WriteConfinedStarter(int writableFd, const std::string& socketFolder);
    // Releases the thread; whatever it started must have ended by then.
    ~WriteConfinedStarter();
    WriteConfinedStarter(const WriteConfinedStarter&) = delete;
    WriteConfinedStarter& operator=(const WriteConfinedStarter&) = delete;

    // Runs `start` on the confined thread and waits for it to return. False
    // (and `start` not run) when this kernel cannot confine a thread's
    // writes: no Landlock, or it is switched off.
    bool run(const std::function<void()>& start);

private:
    struct Thread;
    std::unique_ptr<Thread> thread_;
    int writableFd_;
    std::string socketFolder_;
};

}  // namespace glimmerly
