// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/text.h"

#include <algorithm>
#include <cctype>

namespace glimmerly {

// Stateless helpers that work on single bytes and return new text or a yes/no answer. Case changes
// go through the C library one byte at a time, so a multi-byte UTF-8 letter isn't folded as a
// whole.
std::string Trim(const std::string& s, const char* blanks)
{
    const auto first = s.find_first_not_of(blanks);
    // Empty or all-blank text ends here; passing npos to substr would throw.
    if (first == std::string::npos)
        return {};
    // For "  ab " first is 2 and the last kept position is 3, so 3 - 2 + 1 = 2 characters stay.
    return s.substr(first, s.find_last_not_of(blanks) - first + 1);
}

std::string LowerCase(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string UpperCase(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

bool SameTextIgnoringCase(const std::string& a, const std::string& b)
{
    // Sizes are compared first because std::equal would otherwise read past a shorter b.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return std::tolower(x) == std::tolower(y);
           });
}

std::string ShownName(const std::string& name)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string shown;
    shown.reserve(name.size());
    auto hex = [&](unsigned char c) {
        shown += "\\x";
        // High half first: 0x1B gives 1, then 11, so \x1B.
        shown += kDigits[c >> 4];
        shown += kDigits[c & 15];
    };
    for (std::size_t i = 0; i < name.size(); ++i) {
        const auto c = static_cast<unsigned char>(name[i]);
        if (c == '\n')
            shown += "\\n";
        else if (c == '\r')
            shown += "\\r";
        else if (c == '\t')
            shown += "\\t";
        else if (c < 0x20 || c == 0x7F)
            hex(c);
        else if (c == 0xC2 && i + 1 < name.size() && static_cast<unsigned char>(name[i + 1]) >= 0x80 &&
                 static_cast<unsigned char>(name[i + 1]) <= 0x9F) {
            // U+0080..U+009F in UTF-8: terminals take some of them (CSI) for commands.
            hex(c);
            // The ++i consumes the second byte too, so the loop doesn't write it again raw.
            hex(static_cast<unsigned char>(name[++i]));
        } else
            shown += name[i];
    }
    return shown;
}

}  // namespace glimmerly
