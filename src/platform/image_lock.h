// SPDX-License-Identifier: GPL-3.0-or-later
// Holding a disk image for writing: opened read-write once and locked as a
// whole both with an open-file-description lock (the kind a running QEMU
// holds, which also meets classic record locks) and with flock(2) (the kind
// flock(1) and many tools take), so that we never write into an image that
// another program is using. Every read and write of the image then goes
// through this one descriptor, or through the name of it that a child
// process inherits, so the file checked is the file written.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace glimmerly {

class ImageWriteLock {
public:
    enum class State {
        Held,        // ours until the object goes away
        ReadOnly,    // the image cannot be opened for writing (see error())
        Locked,      // another program holds a lock on it
        NotRegular,  // the name leads to a folder, a device or a FIFO
        Failed,      // open or lock failed otherwise (see error())
    };

    explicit ImageWriteLock(const std::string& path);
    ~ImageWriteLock();
    ImageWriteLock(const ImageWriteLock&) = delete;
    ImageWriteLock& operator=(const ImageWriteLock&) = delete;

    State state() const { return state_; }
    int error() const { return error_; }  // errno of the failure, 0 when held
    // The process that holds a conflicting classic record lock; 0 when unknown
    // (open-file-description locks, as QEMU takes, and flock locks name no process).
    int holderPid() const { return holderPid_; }

    // Only while Held; each throws IoError about the image's path.
    const std::string& path() const { return path_; }
    int fd() const { return fd_; }
    std::int64_t size() const;
    void readAt(std::int64_t offset, std::span<std::uint8_t> buf) const;
    std::size_t readSomeAt(std::int64_t offset, std::span<std::uint8_t> buf) const;
    void writeAt(std::int64_t offset, std::span<const std::uint8_t> bytes);
    // Flushes the image's data, whoever wrote it, to the disk (fsync).
    void sync();

private:
    std::string path_;
    int fd_ = -1;
    State state_ = State::Failed;
    int error_ = 0;
    int holderPid_ = 0;
};

}  // namespace glimmerly
