// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/command_line.h"

namespace glimmerly {

const char* const kGlimmerlyUsage =
    "Usage: glimmerly [OPTION]... [LOGO.SYS | ANIMATION [STATIC]]\n"
    "Makes animated Windows 95 start-up logos.\n"
    "\n"
    "Files given open where they belong: a logo (.SYS) on the \"Logo bitmap\" page as\n"
    "Load opens it, the first picture on the \"Animation bitmap\" page and a second on\n"
    "the \"Static bitmap\" page, as Choose opens a 256-colour bitmap; any other picture\n"
    "(PNG, JPEG, GIF, WebP, other bitmaps) goes through the import dialog.\n"
    "\n"
    "Options:\n"
    "  -h, --help     print this help and exit\n"
    "      --version  print the version and exit\n"
    "  --             what follows are files, even when they start with \"-\"\n"
    "The toolkit's own options (-platform NAME, -display DISPLAY, -style NAME) are taken too.\n"
    "\n"
    "The file work without a display: glimmerly-cli --help.\n";

GlimmerlyCommandLine ReadGlimmerlyCommandLine(const std::vector<std::string>& args)
{
    GlimmerlyCommandLine line;
    bool optionsEnded = false;
    for (const std::string& arg : args) {
        // Tested first, so that after "--" even "--help" or a second "--" is taken as a file.
        if (optionsEnded) {
            line.files.push_back(arg);
        } else if (arg == "--") {
            optionsEnded = true;
        } else if (arg == "--help" || arg == "-h") {
            // Returns at once, dropping the files and any unknown option read so far; of --help
            // and --version, the one that comes first decides.
            return {GlimmerlyCommandLine::Help, {}, {}};
        } else if (arg == "--version") {
            // The length test lets a lone "-" through as a file name.
            return {GlimmerlyCommandLine::Version, {}, {}};
        } else if (arg.size() > 1 && arg[0] == '-') {
            // Only the first unknown option is kept, and reading goes on, so "--bogus --help"
            // still gives Help.
            if (line.unknown.empty())
                line.unknown = arg;
        } else {
            line.files.push_back(arg);
        }
    }
    // Decided after the loop for the same reason. The files stay in the result: "-x A.SYS" gives
    // UnknownOption with "-x" as unknown and A.SYS in files.
    if (!line.unknown.empty())
        line.action = GlimmerlyCommandLine::UnknownOption;
    return line;
}

}  // namespace glimmerly
