// SPDX-License-Identifier: GPL-3.0-or-later
// Files trusted by who owns them and who may write them: the identity of an
// open file (device, inode, owner, permissions, size), the user we run as,
// and a file looked at and read, bounded, through one descriptor that
// follows no symbolic link and waits on no FIFO, so what is checked is
// what is read.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace glimmerly {

struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    unsigned owner = 0;  // user id
    unsigned group = 0;  // group id
    unsigned mode = 0;   // the permission bits (07777), as chmod takes them
    std::int64_t size = 0;
    bool regular = false;
};

// The identity of the file open as `fd`; throws IoError about `path`.
FileIdentity IdentityOfOpenFile(int fd, const std::string& path);

// The identity of the file `path` leads to (links followed); nothing when
// it cannot be opened for reading.
std::optional<FileIdentity> IdentityOfPath(const std::string& path);

// The effective user id this process runs as.
unsigned CurrentUserId();

// A file looked at and then read through the one descriptor it was opened
// as: what was judged by its owner, permissions and size is what is read,
// whatever its name leads to meanwhile.
class ExaminedFile {
public:
    ExaminedFile(int fd, const std::string& path, const FileIdentity& identity);
    ~ExaminedFile();
    ExaminedFile(ExaminedFile&& other) noexcept;
    ExaminedFile& operator=(ExaminedFile&& other) noexcept;
    ExaminedFile(const ExaminedFile&) = delete;
    ExaminedFile& operator=(const ExaminedFile&) = delete;

    // As it was when it was opened.
    const FileIdentity& identity() const { return identity_; }
    // Up to maxBytes from `offset`, fewer where the file ends; none when it
    // is not a regular file. Throws IoError.
    std::vector<std::uint8_t> readAt(std::int64_t offset, std::int64_t maxBytes) const;

private:
    int fd_ = -1;
    std::string path_;
    FileIdentity identity_;
};

// The file at `path` opened without following a symbolic link in its last
// name, and without waiting on a FIFO: nothing when there is none. Throws
// IoError when it is there but cannot be opened (a symbolic link among
// them).
std::optional<ExaminedFile> ExamineFile(const std::string& path);

}  // namespace glimmerly
