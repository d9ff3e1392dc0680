// SPDX-License-Identifier: GPL-3.0-or-later
// A file we open for a helper program to reach through its descriptor
// (/proc/self/fd/N in the helper), never through its name: read-only, or
// read-write under an exclusive flock(2) that keeps out the tools taking
// one. Its first bytes can be read through the same descriptor.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "platform/owned_file.h"

namespace glimmerly {

class PassedFile {
public:
    enum class Mode { Read, WriteFlocked };
    enum class State {
        Open,
        NotRegular,  // a folder, a device, a FIFO
        ReadOnly,    // cannot be opened for writing (see error())
        Locked,      // another program holds a flock on it
        Failed,      // see error()
    };

    PassedFile(const std::string& path, Mode mode);
    ~PassedFile();
    PassedFile(const PassedFile&) = delete;
    PassedFile& operator=(const PassedFile&) = delete;

    State state() const { return state_; }
    int error() const { return error_; }
    int fd() const { return fd_; }
    // The open file's identity: who owns it and who may read it (all zero
    // when it is not open).
    FileIdentity identity() const;
    // Up to buf.size() bytes from `offset`; how many there were (0 on a failure).
    std::size_t readSomeAt(std::int64_t offset, std::span<std::uint8_t> buf) const;

private:
    int fd_ = -1;
    State state_ = State::Failed;
    int error_ = 0;
};

}  // namespace glimmerly
