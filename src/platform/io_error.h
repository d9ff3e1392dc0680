// SPDX-License-Identifier: GPL-3.0-or-later
// The one error that file operations raise. Its text is what users of the
// program have always seen for a failed open, read, write, seek or close.
#pragma once

#include <stdexcept>
#include <string>

namespace glimmerly {

class IoError : public std::runtime_error {
public:
    IoError(const std::string& text, std::string path) : std::runtime_error(text), path_(std::move(path)) {}

    // The file the failed call was about (may be empty); not part of the text.
    const std::string& path() const { return path_; }

    // The error for a failed system call whose errno is `err`.
    static IoError fromErrno(int err, const std::string& path);
    // A read that found the end of the file before all bytes it needed.
    static IoError readBeyondEnd(const std::string& path);

private:
    std::string path_;
};

// The text for an errno value: "File not found", "File access denied",
// "Disk full", otherwise the system's own text.
std::string IoErrorText(int err);

}  // namespace glimmerly
