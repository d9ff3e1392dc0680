// glimmerly-cli: Glimmerly's file operations without a display, for scripts.
#include <iostream>
#include <string>
#include <vector>

#include "cli/cli_common.h"
#include "cli/commands.h"
#include "platform/io_error.h"

namespace glimmerly::cli {

const std::vector<Subcommand>& Subcommands()
{
    static const std::vector<Subcommand> table = {
        {"info", "info FILE",
         "Reads FILE as the Choose and Load buttons do and prints its header\n"
         "fields, its status, the colours it uses and what tiling would do.",
         RunInfo},
    };
    return table;
}

namespace {

void PrintHelp(std::ostream& out)
{
    out << "Usage: glimmerly-cli COMMAND [ARGUMENTS]\n"
           "       glimmerly-cli COMMAND --help\n\n"
           "Glimmerly's file work without a display: animated Windows 95 start-up logos.\n\n"
           "Commands:\n";
    for (const Subcommand& c : Subcommands()) {
        out << "  " << c.synopsis << "\n";
        std::string help = c.help;
        std::size_t start = 0;
        while (start < help.size()) {
            const auto end = help.find('\n', start);
            out << "      " << help.substr(start, end - start) << "\n";
            if (end == std::string::npos)
                break;
            start = end + 1;
        }
    }
    out << "\nExit status: 0 done, 1 input refused or a file operation failed, 2 wrong command line.\n";
}

}  // namespace
}  // namespace glimmerly::cli

int main(int argc, char** argv)
{
    using namespace glimmerly::cli;
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) {
        PrintHelp(std::cerr);
        return kExitUsage;
    }
    if (args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
        PrintHelp(std::cout);
        return kExitOk;
    }
    for (const Subcommand& c : Subcommands()) {
        if (args[0] != c.name)
            continue;
        std::vector<std::string> rest(args.begin() + 1, args.end());
        for (const std::string& a : rest) {
            if (a == "--")
                break;
            if (a == "--help" || a == "-h") {
                std::cout << "Usage: glimmerly-cli " << c.synopsis << "\n\n" << c.help << "\n";
                return kExitOk;
            }
        }
        try {
            return c.run(rest);
        } catch (const UsageError& e) {
            std::cerr << "glimmerly-cli " << c.name << ": " << e.what() << "\n"
                      << "Usage: glimmerly-cli " << c.synopsis << "\n";
            return kExitUsage;
        } catch (const glimmerly::IoError& e) {
            const std::string where = e.path().empty() ? "" : e.path() + ": ";
            return Refuse(where + e.what());
        }
    }
    std::cerr << "glimmerly-cli: unknown command \"" << args[0] << "\"\n\n";
    PrintHelp(std::cerr);
    return kExitUsage;
}
