// SPDX-License-Identifier: GPL-3.0-or-later
// While a named temporary file exists, SIGTERM, SIGINT or SIGHUP must not
// leave it behind: a guard records its path where a signal handler can
// find it; the handler removes every recorded file and lets the signal end
// the program as it would have. The path is recorded before the call that
// gives the file its name, so no moment is left in which the file has a
// name the handler does not know.
#pragma once

#include <functional>
#include <string>

namespace glimmerly {

class TemporaryFileGuard {
public:
    TemporaryFileGuard();
    // Forgets the name; the file itself stays (it has usually been renamed).
    ~TemporaryFileGuard();
    TemporaryFileGuard(const TemporaryFileGuard&) = delete;
    TemporaryFileGuard& operator=(const TemporaryFileGuard&) = delete;

    // Runs `create`, which tries to make a new file named `path` and says
    // whether it did (false when the name was taken: that file is not ours
    // and is never removed). The end signals are held back in this thread
    // for the call, and a handler running in another thread meanwhile waits
    // for its outcome; so a signal either comes before the file has a name
    // or finds the name recorded. Once a handler has begun ending the
    // program, this waits for the end; should the program live on after
    // all, nothing is called and the answer is false (errno EINTR).
    bool create(const std::string& path, const std::function<bool()>& create);
    // Runs `rename`, which moves the recorded file away from its name and
    // says whether it did; from then on nothing is removed. The end signals
    // are held back the same way, so the handler never removes what the
    // name leads to after the rename; nor is anything renamed once a
    // handler has begun ending the program (as with create).
    bool handOver(const std::function<bool()>& rename);
    // Removes the recorded file now.
    void remove();

private:
    int slot_ = -1;  // -1: no slot was free; the file is then unguarded
    std::string path_;
    bool ours_ = false;  // a file of ours has path_ as its name
};

// A write past the file size limit (ulimit -f) must fail with EFBIG, which
// reads "Disk full", instead of killing the program with SIGXFSZ.
void IgnoreFileSizeSignal();

}  // namespace glimmerly
