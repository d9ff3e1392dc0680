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
#include <vector>

namespace glimmerly {

// Creates `path`, which must not exist yet, writes `bytes`, and flushes the
// file and then its folder. Throws IoError; a file left half written by a
// failure is removed again.
void WriteNewFileDurably(const std::string& path, std::span<const std::uint8_t> bytes);

// The whole file, or nothing when there is no file of that name. Throws
// IoError when it is there but cannot be read.
std::optional<std::vector<std::uint8_t>> ReadFileIfPresent(const std::string& path);

// Removes `path` and flushes its folder, so the removal outlives a power cut.
void RemoveFileDurably(const std::string& path);

// Flushes the folder that holds `path` (the name itself, not the file).
void SyncFolderOf(const std::string& path);

// A file in memory (memfd) holding `text`, closed with the object.
class MemoryFile {
public:
    explicit MemoryFile(const std::string& text);  // throws IoError
    ~MemoryFile();
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;
    int fd() const { return fd_; }

private:
    int fd_ = -1;
};

}  // namespace glimmerly
