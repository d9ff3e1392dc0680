// SPDX-License-Identifier: GPL-3.0-or-later
// The settings file: a small INI reader and writer. Sections and keys match
// without regard to case; lines it does not change (comments, other
// sections, their order) are kept. A write goes through ReplaceFile, so a
// failure or a kill leaves the old file whole; only a file in a folder we
// may not write is rewritten in place, which a failure can leave half done.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/text.h"

namespace glimmerly {

// Raised when the settings file cannot be written: "Unable to write to <path>",
// or, for a file the reader left alone, why it did.
class IniWriteError : public std::runtime_error {
public:
    explicit IniWriteError(const std::string& path) : std::runtime_error("Unable to write to " + ShownName(path)) {}
    static IniWriteError leftAlone(const std::string& reason) { return IniWriteError(reason, 0); }

private:
    IniWriteError(const std::string& text, int) : std::runtime_error(text) {}
};

// A settings file larger than this is no settings file of ours: it is
// neither read nor rewritten.
constexpr std::int64_t kMaxSettingsFileBytes = 4 * 1024 * 1024;

class IniFile {
public:
    // Reads `path`; a missing or unreadable file reads as empty. A name that
    // is no regular file (a FIFO, a device) or a file larger than
    // kMaxSettingsFileBytes also reads as empty, and is left alone: every
    // write then throws IniWriteError saying why, and `problem` says it too.
    // Lines end as they did (CR-LF, LF or CR, each line its own), a UTF-8
    // byte-order mark and a missing final newline are kept; new lines take
    // the file's first line ending.
    explicit IniFile(std::string path);

    // Why the file was left alone, or nothing.
    const std::optional<std::string>& problem() const { return problem_; }

    std::optional<std::string> readString(const std::string& section, const std::string& key) const;
    std::string readString(const std::string& section, const std::string& key, const std::string& fallback) const;
    // The value as a 32-bit integer (decimal, or hexadecimal after "$" or
    // "0x"), or `fallback` when it is missing or not a valid integer.
    std::int32_t readInteger(const std::string& section, const std::string& key, std::int32_t fallback) const;

    // Set a value and write the file at once; throw IniWriteError on failure
    // (the value is kept in memory all the same).
    void writeString(const std::string& section, const std::string& key, const std::string& value);
    void writeInteger(const std::string& section, const std::string& key, std::int32_t value);

    // Set a value in memory only, so that the values of one action reach
    // the file in one save(); save() throws IniWriteError as the writes do.
    void setString(const std::string& section, const std::string& key, const std::string& value);
    void setInteger(const std::string& section, const std::string& key, std::int32_t value);
    void save() const;

    const std::string& path() const { return path_; }
    std::string text() const;

private:
    void insertLine(std::size_t at, const std::string& text);
    void splice(std::size_t at, std::size_t removed, const std::string& text);
    std::string lastLine() const;

    std::string path_;
    // The file's text after any byte-order mark, as read and then changed;
    // its lines are found by scanning it, never held apart.
    std::string body_;
    // The last line has no line ending (it may be a new, empty one, which
    // the text alone cannot show): a line added after it goes without one.
    bool lastLineOpen_ = false;
    // CRs that end a line on their own although an LF follows, which then
    // ends an empty line: only lines put in can make them, so this stays
    // short.
    std::vector<std::size_t> loneCrs_;
    bool byteOrderMark_ = false;
    std::string newLineEnd_ = "\n";
    std::optional<std::string> problem_;
};

// Parses an integer the way the settings file has always read them.
std::optional<std::int32_t> ParseIniInteger(const std::string& text);

}  // namespace glimmerly
