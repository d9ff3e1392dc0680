// SPDX-License-Identifier: GPL-3.0-or-later
// Checked POSIX file access: every open, read, write, seek and close either
// succeeds completely or throws IoError. Offsets are 64-bit, so no header
// value can make a read wrap around. Reads and writes of single rows are
// gathered into blocks of 64 KiB, in either direction through the file, so
// streaming a picture row by row costs a few system calls, not hundreds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace glimmerly {

// A file opened for reading only; others may read it at the same time.
class InputFile {
public:
    explicit InputFile(const std::string& path);
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    // Reads exactly buf.size() bytes at `offset`; fewer is "Read beyond end of file".
    void readAt(std::int64_t offset, std::span<std::uint8_t> buf) const;
    // Reads up to buf.size() bytes at `offset` and returns how many there were.
    std::size_t readSomeAt(std::int64_t offset, std::span<std::uint8_t> buf) const;
    std::int64_t size() const;
    // Closes now and reports a failed close; the destructor closes silently.
    void close();

    const std::string& path() const { return path_; }

private:
    // Copies from the cached block what it holds of [offset, offset + buf.size()).
    bool fromCache(std::int64_t offset, std::span<std::uint8_t> buf) const;

    std::string path_;
    int fd_ = -1;
    mutable std::unique_ptr<std::uint8_t[]> cache_;  // kBlock bytes once the first block is read
    mutable std::size_t cacheLength_ = 0;
    mutable std::int64_t cacheStart_ = 0;
    mutable std::int64_t lastMiss_ = 0;
};

// A new file written from the start, one buffer after another.
class OutputFile {
public:
    // Creates `path`; with `exclusive` it fails if the name is taken.
    OutputFile(const std::string& path, bool exclusive);
    // Creates `path` only if the name is free; otherwise nothing, with the errno in `err`.
    static std::optional<OutputFile> createNew(const std::string& path, int& err);
    // Creates a file without a name in `folder` (Linux O_TMPFILE), whose
    // errors are told about `shownPath`; nothing, with the errno in `err`,
    // where the file system cannot do that.
    static std::optional<OutputFile> createUnnamed(const std::string& folder, const std::string& shownPath, int& err);
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    OutputFile(OutputFile&& other) noexcept;
    OutputFile& operator=(OutputFile&&) = delete;

    // Writes are buffered: only syncAndClose or close make sure they reached the file.
    void write(std::span<const std::uint8_t> bytes);
    void writeAt(std::int64_t offset, std::span<const std::uint8_t> bytes);
    // Writes out what is buffered, flushes it to the disk (fsync) and closes.
    void syncAndClose();
    // Writes out what is buffered and flushes it to the disk; stays open.
    void sync();
    void close();

    const std::string& path() const { return path_; }
    int fd() const { return fd_; }

private:
    OutputFile(std::string path, int fd) : path_(std::move(path)), fd_(fd) {}
    void flush();

    std::string path_;
    int fd_ = -1;
    std::int64_t position_ = 0;
    // Pending bytes: buffer_[lo_, hi_) belongs at file offset base_ + lo_.
    std::vector<std::uint8_t> buffer_;
    std::int64_t base_ = 0;
    std::size_t lo_ = 0;
    std::size_t hi_ = 0;
};

// An existing file opened for reading and writing in place (no truncation).
class UpdateFile {
public:
    explicit UpdateFile(const std::string& path);
    ~UpdateFile();
    UpdateFile(const UpdateFile&) = delete;
    UpdateFile& operator=(const UpdateFile&) = delete;

    void readAt(std::int64_t offset, std::span<std::uint8_t> buf) const;
    void writeAt(std::int64_t offset, std::span<const std::uint8_t> bytes);
    void syncAndClose();

private:
    std::string path_;
    int fd_ = -1;
};

// Room on the disk for data too large to hold in memory: a file that no
// name leads to, read and written at any offset, gone once it is closed,
// or once the program ends however it ends. Unbuffered: callers move
// large blocks.
class ScratchFile {
public:
    // Made in `folder`; throws IoError, about `folder`, when it cannot be.
    explicit ScratchFile(const std::string& folder);
    ~ScratchFile();
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;

    // Fills buf from `offset`; what was never written reads as zeros.
    void readAt(std::int64_t offset, std::span<std::uint8_t> buf) const;
    void writeAt(std::int64_t offset, std::span<const std::uint8_t> bytes);
    std::int64_t size() const;

    const std::string& folder() const { return folder_; }

private:
    std::string folder_;
    int fd_ = -1;
};

}  // namespace glimmerly
