// Checked POSIX file access: every open, read, write, seek and close either
// succeeds completely or throws IoError. Offsets are 64-bit, so no header
// value can make a read wrap around.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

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
    int fd() const { return fd_; }

private:
    std::string path_;
    int fd_ = -1;
};

// A new file written from the start, one buffer after another.
class OutputFile {
public:
    // Creates `path`; with `exclusive` it fails if the name is taken.
    OutputFile(const std::string& path, bool exclusive);
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    OutputFile(OutputFile&& other) noexcept;
    OutputFile& operator=(OutputFile&&) = delete;

    void write(std::span<const std::uint8_t> bytes);
    void writeAt(std::int64_t offset, std::span<const std::uint8_t> bytes);
    std::int64_t position() const { return position_; }
    // Flushes the content to the disk (fsync) and closes; throws on failure.
    void syncAndClose();
    void close();

    const std::string& path() const { return path_; }

private:
    std::string path_;
    int fd_ = -1;
    std::int64_t position_ = 0;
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

}  // namespace glimmerly
