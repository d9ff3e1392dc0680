// SPDX-License-Identifier: GPL-3.0-or-later
// Theme names checked and proposed.
#include "plymouth/theme_name.h"

#include "platform/paths.h"
#include "platform/text.h"

namespace glimmerly {
namespace {

// Checks theme names and derives one from a logo's file name. ThemeNameProblem is the gate: it
// returns a message for a name that breaks the rule and nothing for a good one. ThemeNameFor
// builds a candidate character by character and passes it through that same gate, falling back to
// a fixed name if it is refused.
constexpr std::size_t kLongestName = 64;

bool Allowed(char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-'; }

}  // namespace

std::optional<std::string> ThemeNameProblem(const std::string& name)
{
    const std::string rule = "a theme name is 1 to 64 of a-z, 0-9 and \"-\", not starting or ending with \"-\"";
    if (name.empty() || name.size() > kLongestName || name.front() == '-' || name.back() == '-')
        return rule + ", not \"" + ShownName(name) + "\"";
    for (const char c : name)
        if (!Allowed(c))
            return rule + ", not \"" + ShownName(name) + "\"";
    if (name == "default")
        return std::string("\"default\" cannot name a theme: plymouth-set-default-theme reads it as --reset");
    return std::nullopt;
}

std::string ThemeNameFor(const std::string& logoPath)
{
    const std::string stem = WithoutExtension(BaseNameOf(logoPath));
    std::string name;
    // Set by characters that are left out, and turned into one hyphen when the next kept character
    // arrives, so none leads or trails: "My Logo (2).sys" becomes "my-logo-2".
    bool gap = false;
    for (char c : stem) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (Allowed(c) && c != '-') {
            if (gap && !name.empty())
                name += '-';
            name += c;
            gap = false;
        } else {
            gap = true;
        }
        if (name.size() >= kLongestName)
            break;
    }
    while (!name.empty() && name.back() == '-')
        name.pop_back();
    // A file called "default.sys" gives a well-formed name that is still refused, so it gets the
    // fixed name too.
    if (name.empty() || ThemeNameProblem(name))
        return "glimmerly-logo";
    return name;
}

}  // namespace glimmerly
