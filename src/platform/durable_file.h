// SPDX-License-Identifier: GPL-3.0-or-later
// Small files that must survive a power cut the moment a call returns: the
// file's bytes and its name in the folder are both flushed to the disk. And
// a file with no name at all, held in memory, that a child process reads
// through the descriptor it inherits.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace glimmerly {

// Creates `path`, which must not exist yet, with the permissions `mode`,
// writes `bytes`, and flushes the file and then its folder. Throws IoError;
// a file left half written by a failure is removed again.
void WriteNewFileDurably(const std::string& path, std::span<const std::uint8_t> bytes, unsigned mode = 0644);

// The same without the flushes, for a folder of many files that is
// flushed once, with SyncFileSystemOf, when all of them are written.
void WriteNewFile(const std::string& path, std::span<const std::uint8_t> bytes, unsigned mode = 0644);

// Flushes every file and folder of the file system that holds `path`
// (syncfs): one wait for the disk in place of one per file.
void SyncFileSystemOf(const std::string& path);

// The whole file, or nothing when there is no file of that name. Throws
// IoError when it is there but cannot be read.
std::optional<std::vector<std::uint8_t>> ReadFileIfPresent(const std::string& path);

// Removes `path` and flushes its folder, so the removal outlives a power cut.
void RemoveFileDurably(const std::string& path);

// Flushes the folder that holds `path` (the name itself, not the file).
void SyncFolderOf(const std::string& path);

// A file in memory (memfd) holding `text`, closed with the object; or one
// of `size` bytes that are all a hole until written, which takes no memory
// but for the pages written into it.
class MemoryFile {
public:
    explicit MemoryFile(const std::string& text);  // throws IoError
    explicit MemoryFile(std::int64_t size);        // throws IoError
    ~MemoryFile();
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;
    int fd() const { return fd_; }

    // Holes read as zeros. Each throws IoError.
    std::int64_t size() const;
    void readAt(std::int64_t offset, std::span<std::uint8_t> buf) const;
    void writeAt(std::int64_t offset, std::span<const std::uint8_t> bytes);
    // The ranges [first, second) between `from` and `to` that hold pages
    // written into (SEEK_DATA), in order; page sized and aligned.
    std::vector<std::pair<std::int64_t, std::int64_t>> writtenRanges(std::int64_t from, std::int64_t to) const;

private:
    int fd_ = -1;
};

}  // namespace glimmerly
