// SPDX-License-Identifier: GPL-3.0-or-later
// What every glimmerly-cli subcommand shares: its table entry, argument
// errors and the exit codes.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/io_error.h"

namespace glimmerly::cli {

constexpr int kExitOk = 0;
constexpr int kExitRefused = 1;  // the input was refused or a file operation failed
constexpr int kExitUsage = 2;    // the command line was wrong

// Thrown for a wrong command line; main prints it with the usage and exits 2.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct Subcommand {
    const char* name;
    const char* synopsis;  // "info FILE"
    std::string help;      // what it does, a few lines
    int (*run)(const std::vector<std::string>& args);
};

// Every subcommand, in the order --help lists them.
const std::vector<Subcommand>& Subcommands();

// Prints "glimmerly-cli: <message>" on standard error and returns kExitRefused.
int Refuse(const std::string& message);

// ReadBitmap's refusal, with the way in through the import added when the
// bitmap reader reads the refused file (another depth, RLE, ...).
std::string BitmapRefusalText(const std::string& refusal, bool importable);

// "<file>: <reason>" for a failed file step; a name that could not be opened
// or created because its folder is missing says so after the reason.
std::string FileErrorMessage(const IoError& error);

// Splits args into positional ones and "--name value" options; --flags
// listed in `flags` take no value. Unknown options are a UsageError.
struct ParsedArgs {
    std::vector<std::string> positional;
    std::vector<std::pair<std::string, std::string>> options;  // name without "--", value
    bool has(const std::string& name) const;
    const std::string* value(const std::string& name) const;
};
ParsedArgs ParseArgs(const std::vector<std::string>& args, const std::vector<std::string>& valueOptions,
                     const std::vector<std::string>& flags);

// Parses a whole decimal number or throws UsageError naming `what`
// ("--colors must be a whole number, not "many""). A whole number beyond
// what 64 bits hold comes back as nothing: it lies outside every range.
std::optional<long long> ParseWholeNumber(const std::string& text, const std::string& what);

// The same for callers that check the range themselves: a number beyond
// 64 bits comes back as the nearest one they hold, outside that range.
long long ParseInteger(const std::string& text, const std::string& what);

// A whole number in min..max; any other whole number is a UsageError
// with the text `outside`, which says the range.
long long IntegerIn(const std::string& text, const std::string& what, long long min, long long max,
                    const std::string& outside);

}  // namespace glimmerly::cli
