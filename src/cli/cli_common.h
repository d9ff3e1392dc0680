// SPDX-License-Identifier: GPL-3.0-or-later
// What every glimmerly-cli subcommand shares: its table entry, argument
// errors and the exit codes.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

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
    const char* help;      // what it does, a few lines
    int (*run)(const std::vector<std::string>& args);
};

// Every subcommand, in the order --help lists them.
const std::vector<Subcommand>& Subcommands();

// Prints "glimmerly-cli: <message>" on standard error and returns kExitRefused.
int Refuse(const std::string& message);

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

// Parses a whole decimal integer or throws UsageError naming `what`.
long long ParseInteger(const std::string& text, const std::string& what);

}  // namespace glimmerly::cli
