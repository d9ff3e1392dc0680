// SPDX-License-Identifier: GPL-3.0-or-later
// While a named temporary file is being written, SIGTERM, SIGINT or SIGHUP
// must not leave it behind: a guard records its path where a signal handler
// can find it; the handler removes every recorded file and lets the signal
// end the program as it would have.
#pragma once

#include <string>

namespace glimmerly {

class TemporaryFileGuard {
public:
    explicit TemporaryFileGuard(const std::string& path);
    ~TemporaryFileGuard();
    TemporaryFileGuard(const TemporaryFileGuard&) = delete;
    TemporaryFileGuard& operator=(const TemporaryFileGuard&) = delete;

private:
    int slot_ = -1;  // -1: the path could not be recorded
};

// A write past the file size limit (ulimit -f) must fail with EFBIG, which
// reads "Disk full", instead of killing the program with SIGXFSZ.
void IgnoreFileSizeSignal();

}  // namespace glimmerly
