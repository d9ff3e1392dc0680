// SPDX-License-Identifier: GPL-3.0-or-later
// The settings file: a small INI reader and writer. Sections and keys match
// without regard to case; lines it does not change (comments, other
// sections, their order) are kept; every write replaces the file atomically.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace glimmerly {

// Raised when the settings file cannot be written: "Unable to write to <path>".
class IniWriteError : public std::runtime_error {
public:
    explicit IniWriteError(const std::string& path) : std::runtime_error("Unable to write to " + path) {}
};

class IniFile {
public:
    // Reads `path`; a missing or unreadable file reads as empty.
    explicit IniFile(std::string path);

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
    std::string path_;
    std::vector<std::string> lines_;
};

// Parses an integer the way the settings file has always read them.
std::optional<std::int32_t> ParseIniInteger(const std::string& text);

}  // namespace glimmerly
