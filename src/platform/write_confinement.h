// SPDX-License-Identifier: GPL-3.0-or-later
// A helper program that can write no file but one: its writes are confined
// by the kernel (Landlock) to the one file we opened for it (and /dev/null)
// and to making and removing sockets in one folder of ours, whatever names
// it is later told or finds inside the files it reads. Reading is left free.
//
// The ruleset is made here, in our process, and taken on by the helper
// alone, between fork and exec (SupervisedProcess's `confinement`): nothing
// of ours is ever confined, so our own records and files stay writable.
#pragma once

#include <string>

namespace glimmerly {

class WriteConfinement {
public:
    // `writableFd`: the one file the helper may write; `socketFolder`: where
    // it may make and remove its socket.
    WriteConfinement(int writableFd, const std::string& socketFolder);
    ~WriteConfinement();
    WriteConfinement(const WriteConfinement&) = delete;
    WriteConfinement& operator=(const WriteConfinement&) = delete;

    // The ruleset's descriptor, or -1 when this kernel cannot confine a
    // program's writes (no Landlock, or it is switched off).
    int ruleset() const { return ruleset_; }

private:
    int ruleset_ = -1;
};

// Takes `ruleset` on for the calling process and every program it runs
// from now on. Async-signal-safe, for a child between fork and exec. 0, or
// the errno of the call that failed.
int TakeOnConfinement(int ruleset);

}  // namespace glimmerly
