// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/cli_common.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <iostream>
#include <limits>

#include "platform/file_status.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace glimmerly::cli {

// Splits command-line arguments into positional words and options, reads whole numbers out of
// their text, and words the refusals that commands print. ParseArgs fills a ParsedArgs, which is
// later asked for options by name. ParseWholeNumber does the number reading for the two functions
// after it and keeps two failures apart: text that is no number throws, while a number too big for
// 64 bits comes back empty. A wrong command line leaves here as a UsageError.
int Refuse(const std::string& message)
{
    std::cerr << "glimmerly-cli: " << message << "\n";
    return kExitRefused;
}

std::string BitmapRefusalText(const std::string& refusal, bool importable)
{
    if (!importable)
        return refusal;
    return refusal + "\nglimmerly-cli import reads it into a 256-color bitmap that can be used.";
}

std::string FileErrorMessage(const IoError& error)
{
    // "nodir/out.bmp: File not found" reads as if out.bmp should have been
    // there already.
    const std::string folder = FolderOf(error.path());
    // ENOENT alone does not tell a missing file from a missing folder, so the folder is looked up
    // separately. An empty path has no folder to name.
    if (error.code() == ENOENT && !error.path().empty() && !FileExists(folder))
        return IoErrorMessage(error) + " (its folder " + ShownName(folder) + " does not exist)";
    return IoErrorMessage(error);
}

bool ParsedArgs::has(const std::string& name) const { return value(name) != nullptr; }

const std::string* ParsedArgs::value(const std::string& name) const
{
    for (const auto& [n, v] : options)
        if (n == name)
            return &v;
    return nullptr;
}

ParsedArgs ParseArgs(const std::vector<std::string>& args, const std::vector<std::string>& valueOptions,
                     const std::vector<std::string>& flags)
{
    ParsedArgs parsed;
    bool onlyPositional = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Only two leading dashes make an option, so "-" and "-5" stay positional.
        if (onlyPositional || a.size() < 2 || a.rfind("--", 0) != 0) {
            parsed.positional.push_back(a);
            continue;
        }
        // Only the first "--" is dropped; a later one is positional.
        if (a == "--") {
            onlyPositional = true;
            continue;
        }
        std::string name = a.substr(2);
        std::string val;
        // The first "=" splits, so a value may itself contain "=". "--colors=" gives an empty
        // value and does not take the next argument.
        const auto eq = name.find('=');
        const bool inlineValue = eq != std::string::npos;
        if (inlineValue) {
            val = name.substr(eq + 1);
            name = name.substr(0, eq);
        }
        const bool isFlag = std::find(flags.begin(), flags.end(), name) != flags.end();
        const bool takesValue = std::find(valueOptions.begin(), valueOptions.end(), name) != valueOptions.end();
        if (!isFlag && !takesValue)
            throw UsageError("unknown option --" + name);
        if (isFlag && inlineValue)
            throw UsageError("option --" + name + " takes no value");
        if (takesValue && !inlineValue) {
            if (i + 1 >= args.size())
                throw UsageError("option --" + name + " needs a value");
            // The next argument is taken whatever it looks like: "--colors --fit" makes "--fit"
            // the value.
            val = args[++i];
        }
        if (parsed.has(name))
            throw UsageError("option --" + name + " given twice");
        parsed.options.emplace_back(name, val);
    }
    return parsed;
}

std::optional<long long> ParseWholeNumber(const std::string& text, const std::string& what)
{
    // strtoll sets errno on overflow but does not clear it on success, so an old ERANGE would be
    // mistaken for a new one.
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll(text.c_str(), &end, 10);
    // "12x" leaves end short of the text's end. Empty text would pass that test, hence its own
    // check.
    if (text.empty() || end != text.c_str() + text.size())
        throw UsageError(what + " must be a whole number, not \"" + text + "\"");
    if (errno == ERANGE)
        return std::nullopt;
    return v;
}

long long ParseInteger(const std::string& text, const std::string& what)
{
    if (const auto v = ParseWholeNumber(text, what))
        return *v;
    return text.starts_with('-') ? std::numeric_limits<long long>::min() : std::numeric_limits<long long>::max();
}

long long IntegerIn(const std::string& text, const std::string& what, long long min, long long max,
                    const std::string& outside)
{
    const auto v = ParseWholeNumber(text, what);
    if (!v || *v < min || *v > max)
        throw UsageError(outside);
    return *v;
}

}  // namespace glimmerly::cli
