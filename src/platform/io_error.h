// SPDX-License-Identifier: GPL-3.0-or-later
// The one error that file operations raise. Its text is what users of the
// program have always seen for a failed open, read, write, seek or close.
#pragma once

#include <stdexcept>
#include <string>

namespace glimmerly {

class IoError : public std::runtime_error {
public:
    // What went wrong, for callers that word their own message.
    enum class Kind {
        OpenFailed,  // the name could not be opened or created
        Failed,      // a read, write, seek, sync or close failed
        EndOfFile,   // a read found the end of the file before all bytes it needed
        NotRegular,  // the name leads to a FIFO, a device or a folder
    };

    IoError(const std::string& text, std::string path, Kind kind = Kind::Failed, int code = 0)
        : std::runtime_error(text), path_(std::move(path)), kind_(kind), code_(code)
    {
    }

    // The file the failed call was about (may be empty); not part of the text.
    const std::string& path() const { return path_; }
    Kind kind() const { return kind_; }
    // The errno of the failed call, 0 when there was none.
    int code() const { return code_; }
    // The same error told about another file: a writer's failures on its
    // hidden temporary file concern the file the user asked for.
    IoError about(const std::string& path) const { return IoError(what(), path, kind_, code_); }

    // The error for a failed system call whose errno is `err`.
    static IoError fromErrno(int err, const std::string& path);
    // The same, for a name that could not be opened or created.
    static IoError openFailed(int err, const std::string& path);
    // A read that found the end of the file before all bytes it needed.
    static IoError readBeyondEnd(const std::string& path);
    // A name that is no regular file: `what` says what it is ("a FIFO"); the
    // text reads on from the file name: "is a FIFO, not a regular file".
    static IoError notRegular(const std::string& what, const std::string& path);

private:
    std::string path_;
    Kind kind_;
    int code_;
};

// What the command line prints for the error: "<file>: <text>", the file
// shown as messages show names, or the text alone when no file is named.
std::string IoErrorMessage(const IoError& error);

// The text for an errno value: "File not found", "File access denied",
// "Disk full", "Read-only file system", otherwise the system's own text.
std::string IoErrorText(int err);

}  // namespace glimmerly
