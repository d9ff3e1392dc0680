// SPDX-License-Identifier: GPL-3.0-or-later
// Holding a disk image for writing: opened read-write and write-locked as a
// whole with an open-file-description lock, the kind a running QEMU holds,
// so that we never write into an image an emulator is using.
#pragma once

#include <string>

namespace glimmerly {

class ImageWriteLock {
public:
    enum class State {
        Held,      // ours until the object goes away
        ReadOnly,  // the image cannot be opened for writing (see error())
        Locked,    // another program holds a lock on it
        Failed,    // open or lock failed otherwise (see error())
    };

    explicit ImageWriteLock(const std::string& path);
    ~ImageWriteLock();
    ImageWriteLock(const ImageWriteLock&) = delete;
    ImageWriteLock& operator=(const ImageWriteLock&) = delete;

    State state() const { return state_; }
    int error() const { return error_; }  // errno of the failure, 0 when held
    // The process that holds a conflicting classic record lock; 0 when unknown
    // (open-file-description locks, as QEMU takes, name no process).
    int holderPid() const { return holderPid_; }

private:
    int fd_ = -1;
    State state_ = State::Failed;
    int error_ = 0;
    int holderPid_ = 0;
};

}  // namespace glimmerly
