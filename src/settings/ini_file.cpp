// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/ini_file.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <limits>
#include <vector>

#include "platform/binary_file.h"
#include "platform/file_status.h"
#include "platform/io_error.h"
#include "platform/make_folders.h"
#include "platform/paths.h"
#include "platform/replace_file.h"
#include "platform/text.h"

namespace glimmerly {
namespace {

// "[name]" -> name; anything else is no section header.
std::optional<std::string> sectionName(const std::string& line)
{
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

// One line of the text: where it starts, its length without its line
// ending, and where the next line starts.
struct LineSpan {
    std::size_t begin = 0;
    std::size_t length = 0;
    std::size_t next = 0;
};

bool listed(const std::vector<std::size_t>& offsets, std::size_t offset)
{
    return std::find(offsets.begin(), offsets.end(), offset) != offsets.end();
}

// The length of the line ending at `at`: CR-LF is one ending, unless its CR
// is one of `loneCrs`.
std::size_t endingLength(std::string_view text, std::size_t at, const std::vector<std::size_t>& loneCrs)
{
    return text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n' && !listed(loneCrs, at) ? 2 : 1;
}

// Calls `visit` for each line of `text`, split at LF, CR-LF and a lone CR
// alike; a last line without an ending counts too. `visit` returns false
// to stop. The lines are never held all at once: a file of millions of
// empty lines costs no more memory than its bytes.
template <typename Visit>
void forEachLine(std::string_view text, const std::vector<std::size_t>& loneCrs, Visit visit)
{
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t stop = text.find_first_of("\r\n", start);
        if (stop == std::string_view::npos) {
            visit(LineSpan{start, text.size() - start, text.size()});
            return;
        }
        const std::size_t endLength = endingLength(text, stop, loneCrs);
        if (!visit(LineSpan{start, stop - start, stop + endLength}))
            return;
        start = stop + endLength;
    }
}

struct Location {
    std::optional<LineSpan> sectionLine;  // the "[section]" line
    std::optional<LineSpan> keyLineSpan;
    std::size_t insertAt = 0;  // where the line after the section's last non-blank line starts
};

Location locate(std::string_view text, const std::vector<std::size_t>& loneCrs, const std::string& section,
                const std::string& key)
{
    Location loc;
    bool inSection = false;
    forEachLine(text, loneCrs, [&](const LineSpan& span) {
        const std::string line(text.substr(span.begin, span.length));
        if (const auto name = sectionName(line)) {
            if (inSection)
                return false;  // the first section of that name is the one read and written
            inSection = SameTextIgnoringCase(*name, section);
            if (inSection) {
                loc.sectionLine = span;
                loc.insertAt = span.next;
            }
            return true;
        }
        if (!inSection)
            return true;
        if (!Trim(line).empty())
            loc.insertAt = span.next;
        if (const auto kv = keyLine(line); kv && !loc.keyLineSpan && SameTextIgnoringCase(kv->key, key))
            loc.keyLineSpan = span;
        return true;
    });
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
        for (std::size_t n; bytes.size() <= static_cast<std::size_t>(kMaxSettingsFileBytes) &&
                            (n = in.readSomeAt(static_cast<std::int64_t>(bytes.size()), block)) > 0;)
            bytes.append(block.begin(), block.begin() + static_cast<std::ptrdiff_t>(n));
        if (bytes.size() > static_cast<std::size_t>(kMaxSettingsFileBytes)) {
            problem = path + " is larger than " + std::to_string(kMaxSettingsFileBytes / (1024 * 1024)) +
                      " MB, too large for a settings file. Glimmerly starts with its default settings and "
                      "leaves the file alone.";
            return {};
        }
        return bytes;
    } catch (const IoError& e) {
        if (e.kind() == IoError::Kind::NotRegular)
            problem = path + " " + e.what() + ". Glimmerly starts with its default settings and leaves it alone.";
        return {};
    }
}

// True when the safe write failed at its first step, creating its new file,
// because this folder may not be written here (no rights, a read-only mount).
bool couldNotCreateForLackOfRights(const IoError& e)
{
    return e.kind() == IoError::Kind::OpenFailed && (e.code() == EACCES || e.code() == EPERM || e.code() == EROFS);
}

}  // namespace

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
        value = value * base + digit;
        if (value > std::int64_t{std::numeric_limits<std::uint32_t>::max()})
            return std::nullopt;
    }
    if (negative)
        value = -value;
    // Hexadecimal values cover the whole 32 bits ($FFFFFFFF is -1).
    if (base == 16 && !negative && value > std::numeric_limits<std::int32_t>::max())
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
    if (value > std::numeric_limits<std::int32_t>::max() || value < std::numeric_limits<std::int32_t>::min())
        return std::nullopt;
    return static_cast<std::int32_t>(value);
}

IniFile::IniFile(std::string path) : path_(std::move(path))
{
    body_ = readBounded(path_, problem_);
    byteOrderMark_ = std::string_view(body_).starts_with(kByteOrderMark);
    if (byteOrderMark_)
        body_.erase(0, kByteOrderMark.size());
    lastLineOpen_ = !body_.empty() && body_.back() != '\n' && body_.back() != '\r';
    const std::string_view text = body_;
    if (const std::size_t stop = text.find_first_of("\r\n"); stop != std::string_view::npos)
        newLineEnd_ = text[stop] == '\r' && stop + 1 < text.size() && text[stop + 1] == '\n'
                          ? "\r\n"
                          : std::string(1, text[stop]);
}

// A line put after a last line that had no line ending: that line gets
// one, and the new last line goes without, as the file did.
void IniFile::insertLine(std::size_t at, const std::string& text)
{
    if (at == body_.size() && lastLineOpen_)
        splice(at, 0, newLineEnd_ + text);
    else
        splice(at, 0, text + newLineEnd_);
}

// Replaces `removed` bytes at `at` with `text`. Where a line ending CR now
// meets an LF, the two still end two lines, as they did before they met.
void IniFile::splice(std::size_t at, std::size_t removed, const std::string& text)
{
    body_.replace(at, removed, text);
    for (std::size_t& cr : loneCrs_)
        if (cr >= at + removed)
            cr = cr + text.size() - removed;
    if (text.empty())
        return;
    if (at > 0 && body_[at - 1] == '\r' && text.front() == '\n')
        loneCrs_.push_back(at - 1);
    const std::size_t after = at + text.size();
    if (after < body_.size() && text.back() == '\r' && body_[after] == '\n')
        loneCrs_.push_back(after - 1);
}

std::optional<std::string> IniFile::readString(const std::string& section, const std::string& key) const
{
    const Location loc = locate(body_, loneCrs_, section, key);
    if (!loc.keyLineSpan)
        return std::nullopt;
    return keyLine(body_.substr(loc.keyLineSpan->begin, loc.keyLineSpan->length))->value;
}

std::string IniFile::readString(const std::string& section, const std::string& key, const std::string& fallback) const
{
    return readString(section, key).value_or(fallback);
}

std::int32_t IniFile::readInteger(const std::string& section, const std::string& key, std::int32_t fallback) const
{
    const auto text = readString(section, key);
    if (!text)
        return fallback;
    return ParseIniInteger(*text).value_or(fallback);
}

void IniFile::writeString(const std::string& section, const std::string& key, const std::string& value)
{
    setString(section, key, value);
    save();
}

void IniFile::setInteger(const std::string& section, const std::string& key, std::int32_t value)
{
    setString(section, key, std::to_string(value));
}

void IniFile::setString(const std::string& section, const std::string& key, const std::string& value)
{
    const Location loc = locate(body_, loneCrs_, section, key);
    const std::string line = key + "=" + value;
    if (loc.keyLineSpan) {
        // Keep the spelling the file already uses for the key.
        const std::string old = body_.substr(loc.keyLineSpan->begin, loc.keyLineSpan->length);
        splice(loc.keyLineSpan->begin, loc.keyLineSpan->length, keyLine(old)->key + "=" + value);
    } else if (loc.sectionLine) {
        insertLine(loc.insertAt, line);
    } else {
        if (!body_.empty() && !Trim(lastLine()).empty())
            insertLine(body_.size(), "");
        insertLine(body_.size(), "[" + section + "]");
        insertLine(body_.size(), line);
    }
}

// The text of the file's last line, without its line ending.
std::string IniFile::lastLine() const
{
    std::string_view text = body_;
    if (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
        // One line ending only: CR-LF, LF or CR.
        const bool crlf = text.size() >= 2 && text.back() == '\n' && text[text.size() - 2] == '\r' &&
                          !listed(loneCrs_, text.size() - 2);
        text.remove_suffix(crlf ? 2 : 1);
    }
    const std::size_t stop = text.find_last_of("\r\n");
    return std::string(stop == std::string_view::npos ? text : text.substr(stop + 1));
}

void IniFile::writeInteger(const std::string& section, const std::string& key, std::int32_t value)
{
    writeString(section, key, std::to_string(value));
}

std::string IniFile::text() const { return byteOrderMark_ ? std::string(kByteOrderMark) + body_ : body_; }

void IniFile::save() const
{
    if (problem_)
        throw IniWriteError::leftAlone(*problem_);
    const std::string content = text();
    const auto bytes =
        std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(content.data()), content.size());
    // An installed program's settings folder is made by its first save.
    MakeFolders(FolderOf(path_));
    try {
        ReplaceFile(path_ + ".tmp", path_, [&](OutputFile& out) { out.write(bytes); });
    } catch (const IoError& e) {
        // A folder we may not write can still hold a settings file we may:
        // then, and only then, the file is rewritten in place. Any other
        // failure (a full disk, a file size limit, a failed rename) has left
        // the old file as it was, and so must we.
        if (!couldNotCreateForLackOfRights(e) || !FileWritable(path_))
            throw IniWriteError(path_);
        try {
            OutputFile out(path_, false);
            out.write(bytes);
            out.syncAndClose();
        } catch (const IoError&) {
            throw IniWriteError(path_);
        }
    }
}

}  // namespace glimmerly
