// SPDX-License-Identifier: GPL-3.0-or-later
#include "rules/ini_file.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <limits>
#include <vector>

#include "platform/binary_file.h"
#include "platform/file_status.h"
#include "platform/io_error.h"
#include "platform/replace_file.h"
#include "platform/text.h"

namespace glimmerly {
namespace {

// "[name]" -> name; anything else is no section header.
std::optional<std::string> sectionName(const std::string& line)
{
    // Text after the closing bracket is ignored and blanks inside are trimmed: "[ Main ] x" names
    // "Main". Without a closing bracket the line is no header, and keyLine refuses it too.
    const std::string t = Trim(line);
    if (t.size() < 2 || t.front() != '[')
        return std::nullopt;
    const auto close = t.find(']');
    if (close == std::string::npos)
        return std::nullopt;
    return Trim(t.substr(1, close - 1));
}

struct KeyLine {
    std::string key;
    std::string value;
};

// Only the first "=" divides, so "a=b=c" is key "a" with value "b=c". A ";" or "#" marks a comment
// only at the start of a line; after a value it belongs to the value.
std::optional<KeyLine> keyLine(const std::string& line)
{
    const std::string t = Trim(line);
    if (t.empty() || t[0] == ';' || t[0] == '#' || t[0] == '[')
        return std::nullopt;
    const auto eq = t.find('=');
    if (eq == std::string::npos)
        return std::nullopt;
    std::string value = Trim(t.substr(eq + 1));
    // A value in matching quotes is read without them.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    return KeyLine{Trim(t.substr(0, eq)), value};
}

// Positions in the list of lines, valid until a line is inserted. `insertAt` means something only
// when `sectionLine` is set.
struct Location {
    std::optional<std::size_t> sectionLine;  // the "[section]" line
    std::optional<std::size_t> keyLineIndex;
    std::size_t insertAt = 0;  // after the section's last non-blank line
};

// Finds where a key stands or where it would go; reading and setting both rely on it, so they
// agree on the line. Section and key names are compared without regard to case.
Location locate(const std::vector<IniFile::Line>& fileLines, const std::string& section, const std::string& key)
{
    Location loc;
    bool inSection = false;
    std::vector<std::string> lines;
    for (const auto& line : fileLines)
        lines.push_back(line.text);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (const auto name = sectionName(lines[i])) {
            if (inSection)
                break;  // the first section of that name is the one read and written
            inSection = SameTextIgnoringCase(*name, section);
            if (inSection) {
                loc.sectionLine = i;
                loc.insertAt = i + 1;
            }
            continue;
        }
        if (!inSection)
            continue;
        // Blank lines do not move the insertion point. In "[A]", "x=1", "", "[B]" it stays at 2,
        // so a new key lands below x=1 and the gap before [B] survives.
        if (!Trim(lines[i]).empty())
            loc.insertAt = i + 1;
        // The first of several equal keys is the one used.
        if (const auto kv = keyLine(lines[i]); kv && !loc.keyLineIndex && SameTextIgnoringCase(kv->key, key))
            loc.keyLineIndex = i;
    }
    return loc;
}

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// The file's bytes, or why it is left alone. A missing or unreadable file
// is simply empty.
std::string readBounded(const std::string& path, std::optional<std::string>& problem)
{
    try {
        InputFile in(path);
        // Read in blocks up to one byte more than allowed, whatever size the
        // file states: that one byte tells a file that is too large.
        std::string bytes;
        std::array<std::uint8_t, 65536> block{};
        // Each read continues at the count of bytes already held, so a short read does no harm; 0
        // means the end.
        for (std::size_t n; bytes.size() <= static_cast<std::size_t>(kMaxSettingsFileBytes) &&
                            (n = in.readSomeAt(static_cast<std::int64_t>(bytes.size()), block)) > 0;)
            bytes.append(block.begin(), block.begin() + static_cast<std::ptrdiff_t>(n));
        if (bytes.size() > static_cast<std::size_t>(kMaxSettingsFileBytes)) {
            // Setting `problem` also makes save() refuse. Otherwise a later save would replace the
            // file by the few settings held in memory.
            problem = path + " is larger than " + std::to_string(kMaxSettingsFileBytes / (1024 * 1024)) +
                      " MB, too large for a settings file. Glimmerly starts with its default settings and "
                      "leaves the file alone.";
            return {};
        }
        return bytes;
    } catch (const IoError& e) {
        // Only something that is not a regular file is recorded as a problem. Other failures, a
        // missing file among them, leave it unset, so save() may still create the file.
        if (e.kind() == IoError::Kind::NotRegular)
            problem = path + " " + e.what() + ". Glimmerly starts with its default settings and leaves it alone.";
        return {};
    }
}

// Splits at LF, CR-LF and a lone CR alike, keeping each line's own ending.
std::vector<IniFile::Line> splitLines(std::string_view text)
{
    // Joining each text with its ending gives back the input exactly, which lets text() reproduce
    // lines that were not changed.
    std::vector<IniFile::Line> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\n' && text[i] != '\r')
            continue;
        // CR-LF is taken as one ending of two characters; counted singly, it would add an empty
        // line.
        const std::size_t endLength = text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n' ? 2 : 1;
        lines.push_back({std::string(text.substr(start, i - start)), std::string(text.substr(i, endLength))});
        i += endLength - 1;
        start = i + 1;
    }
    // Only text after the last ending makes another line, so "a\n" is one line, not two.
    if (start < text.size())
        lines.push_back({std::string(text.substr(start)), ""});
    return lines;
}

}  // namespace

// The whole text must be a number: "12px" is refused, not read as 12. A sign may stand before a
// hexadecimal prefix, so "-$10" is -16.
std::optional<std::int32_t> ParseIniInteger(const std::string& text)
{
    const std::string t = Trim(text);
    std::size_t i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == '-' || t[i] == '+')) {
        negative = t[i] == '-';
        ++i;
    }
    int base = 10;
    if (i < t.size() && t[i] == '$') {
        base = 16;
        ++i;
    } else if (i + 1 < t.size() && t[i] == '0' && (t[i + 1] == 'x' || t[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    // A sign or prefix with no digits after it is no number.
    if (i >= t.size())
        return std::nullopt;
    std::int64_t value = 0;
    for (; i < t.size(); ++i) {
        const auto c = static_cast<unsigned char>(t[i]);
        int digit;
        if (std::isdigit(c))
            digit = c - '0';
        else if (base == 16 && std::isxdigit(c))
            digit = std::tolower(c) - 'a' + 10;
        else
            return std::nullopt;
        // The limit is checked after each digit, so the 64-bit value stays far from overflowing
        // however long the text is.
        value = value * base + digit;
        if (value > std::int64_t{std::numeric_limits<std::uint32_t>::max()})
            return std::nullopt;
    }
    if (negative)
        value = -value;
    // Hexadecimal values cover the whole 32 bits ($FFFFFFFF is -1).
    if (base == 16 && !negative && value > std::numeric_limits<std::int32_t>::max())
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
    // Decimal 4294967295 passes the limit in the loop but is refused here, as is -$FFFFFFFF;
    // -2147483648 is just accepted.
    if (value > std::numeric_limits<std::int32_t>::max() || value < std::numeric_limits<std::int32_t>::min())
        return std::nullopt;
    return static_cast<std::int32_t>(value);
}

// Reading problems are kept in problem_ and not thrown: the object then works as an empty file,
// with every read giving its fallback.
IniFile::IniFile(std::string path) : path_(std::move(path))
{
    const std::string bytes = readBounded(path_, problem_);
    std::string_view text = bytes;
    // The mark is cut off so that a section header on the first line is recognized; text() puts it
    // back.
    byteOrderMark_ = text.starts_with(kByteOrderMark);
    if (byteOrderMark_)
        text.remove_prefix(kByteOrderMark.size());
    lines_ = splitLines(text);
    // The first ending found is used for added lines, so a CR-LF file gets CR-LF.
    for (const Line& line : lines_)
        if (!line.end.empty()) {
            newLineEnd_ = line.end;
            break;
        }
}

// A line put after a last line that had no line ending: that line gets
// one, and the new last line goes without, as the file did.
void IniFile::insertLine(std::size_t at, std::string text)
{
    Line line{std::move(text), newLineEnd_};
    // "x=1" without an ending, followed by an added y=2, becomes "x=1", a line ending, then "y=2"
    // without one.
    if (at == lines_.size() && !lines_.empty() && lines_.back().end.empty()) {
        lines_.back().end = newLineEnd_;
        line.end.clear();
    }
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(at), std::move(line));
}

std::optional<std::string> IniFile::readString(const std::string& section, const std::string& key) const
{
    const Location loc = locate(lines_, section, key);
    if (!loc.keyLineIndex)
        return std::nullopt;
    // locate reports only lines that keyLine could take apart, so the result can be used without a
    // check.
    return keyLine(lines_[*loc.keyLineIndex].text)->value;
}

std::string IniFile::readString(const std::string& section, const std::string& key, const std::string& fallback) const
{
    return readString(section, key).value_or(fallback);
}

// A missing key, text that is no number and a number out of range all give the fallback.
std::int32_t IniFile::readInteger(const std::string& section, const std::string& key, std::int32_t fallback) const
{
    const auto text = readString(section, key);
    if (!text)
        return fallback;
    return ParseIniInteger(*text).value_or(fallback);
}

// Saves the file at each call. For several values, use the set methods and one save().
void IniFile::writeString(const std::string& section, const std::string& key, const std::string& value)
{
    setString(section, key, value);
    save();
}

void IniFile::setInteger(const std::string& section, const std::string& key, std::int32_t value)
{
    setString(section, key, std::to_string(value));
}

// Changes memory only. An existing key is replaced in its line, a new key joins its section, and
// an unknown section is added at the end.
void IniFile::setString(const std::string& section, const std::string& key, const std::string& value)
{
    const Location loc = locate(lines_, section, key);
    const std::string line = key + "=" + value;
    if (loc.keyLineIndex) {
        // Keep the spelling the file already uses for the key.
        std::string& text = lines_[*loc.keyLineIndex].text;
        // The line is rebuilt, so blanks and quotes go: Size = "5" set to 7 becomes Size=7. Its
        // ending is stored apart and stays.
        text = keyLine(text)->key + "=" + value;
    } else if (loc.sectionLine) {
        insertLine(loc.insertAt, line);
    } else {
        // One blank line separates the new section from what precedes it, unless the file is empty
        // or already ends in a blank line.
        if (!lines_.empty() && !Trim(lines_.back().text).empty())
            insertLine(lines_.size(), "");
        // lines_.size() is read anew for each insertion, which puts the key below its header.
        insertLine(lines_.size(), "[" + section + "]");
        insertLine(lines_.size(), line);
    }
}

void IniFile::writeInteger(const std::string& section, const std::string& key, std::int32_t value)
{
    writeString(section, key, std::to_string(value));
}

std::string IniFile::text() const
{
    std::string out = byteOrderMark_ ? std::string(kByteOrderMark) : std::string();
    for (const Line& line : lines_)
        out += line.text + line.end;
    return out;
}

void IniFile::save() const
{
    // Checked before anything is written, so a file that was not read in is not overwritten.
    if (problem_)
        throw IniWriteError::leftAlone(*problem_);
    const std::string content = text();
    // The span only points into `content`, which must live until the last write below.
    const auto bytes = std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(content.data()), content.size());
    try {
        ReplaceFile(path_ + ".tmp", path_, [&](OutputFile& out) { out.write(bytes); });
    } catch (const IoError&) {
        // A folder we may not write can still hold a settings file we may:
        // then the file is rewritten in place.
        if (!FileWritable(path_))
            throw IniWriteError(path_);
        try {
            OutputFile out(path_, false);
            out.write(bytes);
            // Closing inside the try turns an IoError met here into IniWriteError as well.
            out.syncAndClose();
        } catch (const IoError&) {
            throw IniWriteError(path_);
        }
    }
}

}  // namespace glimmerly
