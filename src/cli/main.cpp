// SPDX-License-Identifier: GPL-3.0-or-later
// glimmerly-cli: Glimmerly's file operations without a display, for scripts.
#include <iostream>
#include <string>
#include <vector>

#include "cli/cli_common.h"
#include "cli/commands.h"
#include "platform/io_error.h"
#include "platform/program_arguments.h"

namespace glimmerly::cli {

// Holds the table of subcommands and runs the one named by the first argument. main answers the
// general help and version requests itself, then searches the table, looks for a help request
// among the remaining arguments and finally calls the entry's run function, whose result becomes
// the exit status. The same table feeds both kinds of help, so a command added to it is dispatched
// and documented at once. Exceptions for usage and file errors are turned into messages and exit
// codes in main.
const std::vector<Subcommand>& Subcommands()
{
    // Built on the first call and kept for the rest of the run, so the returned reference stays
    // valid. ClassicHelp and GenerateHelp run at that moment, which is why help is a std::string
    // while name and synopsis are plain literals. Help texts end without a newline because both
    // places that print them add one. The plymouth entry is left out on Windows, where the name is
    // then answered as an unknown command.
    static const std::vector<Subcommand> table = {
        {"info", "info FILE",
         "Reads FILE as the Choose and Load buttons do and prints its header\n"
         "fields, its status, the colours it uses and what tiling would do.",
         RunInfo},
        {"import", "import IN OUT [--colors N] [--dither|--no-dither] [--fit [--shape 640x400|4:3]]",
         "Brings any picture IN (PNG, JPEG, GIF, WebP, BMP of other depths or\n"
         "layouts, TGA, PSD, PNM) in as an uncompressed 8-bit bitmap OUT (.BMP) of\n"
         "at most N colours (2 to 256, default 256), dithered unless --no-dither.\n"
         "--fit scales it to fill the logo as it is seen (640x400, then halved in\n"
         "width to 320x400) with a black border in a palette entry of its own,\n"
         "the lower-left one, that no pixel of the picture uses; ready for merge.\n"
         "Transparent pixels (alpha below 128) all take one colour, so a picture\n"
         "whose lower-left corner is transparent is transparent in front.\n"
         "Run-length compressed bitmaps cannot be read. IN is never changed.\n"
         "  --shape  with --fit: 640x400 (default) or 4:3, to fit the picture to\n"
         "           the logo as a 4:3 monitor shows it (each pixel 5/3 as wide as\n"
         "           it is tall), so that it keeps its shape there",
         RunImport},
        {"classic",
         "classic PICTURE LOGO [--band-height N] [--colors C] [--gradient 0..3]\n"
         "         [--color1 RRGGBB] [--color2 RRGGBB] [--color3 RRGGBB] [--direction out|in]\n"
         "         [--width W] [--shape 640x400|4:3] [--no-dither] [--keep]",
         ClassicHelp(), RunClassic},
        {"tile", "tile SRC OUT",
         "Tile/Chop: brings SRC to 320x400 in OUT (.BMP) by doubling its height\n"
         "(up to 320x200) or halving its width, then repeating or cutting it off.\n"
         "A bitmap that is 320x400 already is refused.",
         RunTile},
        {"center", "center SRC OUT",
         "Center: one copy of SRC (narrower than 640, lower than 400) in the middle\n"
         "of a 320x400 OUT (.BMP), its height doubled or its width halved, the\n"
         "border in palette index 4.",
         RunCenter},
        {"reduce", "reduce SRC OUT --colors N [--foreground]",
         "Fewer Colors: folds the 320x400 bitmap SRC down to N colours (2 to 256)\n"
         "into OUT (.BMP). --foreground keeps SRC's lower-left colour, the\n"
         "transparent one when the static bitmap lies in front, as the static\n"
         "page's Foreground box does.",
         RunReduce},
        {"merge", "merge ANIM OUT [--static STATIC] [--front anim|static]",
         "Create: merges the 320x400 animation bitmap ANIM, and STATIC if given,\n"
         "into the logo OUT (.SYS); the bitmap in front (anim by default) is\n"
         "transparent where it has its lower-left colour. Prints the colours used.",
         RunMerge},
        {"generate",
         "generate OUT [--shape NAME|INDEX] [--direction out|in] [--gradient 0..3] [--colors N]\n"
         "         [--width W] [--color1 RRGGBB] [--color2 RRGGBB] [--color3 RRGGBB] [--seed S]",
         GenerateHelp(), RunGenerate},
        {"install", "install LOGO IMAGE [--partition N] [--name LOGO.SYS|LOGOW.SYS|LOGOS.SYS]",
         "Copies the logo LOGO into the root folder of the FAT file system in an\n"
         "emulator's disk image IMAGE (a raw hard disk with an MBR partition table,\n"
         "a raw floppy or partition image, a fixed VHD, or in place in an\n"
         "emulator's own format: qcow2, VDI, VMDK, dynamic VHD, VHDX, QED, served\n"
         "by qemu-nbd and mounted by nbdfuse), through GNU mtools.\n"
         "A LOGO.SYS already there is kept as LOGO.BAK, or as the backup after the\n"
         "newest one there (LOGO.B01 to LOGO.B99). The change is all or nothing:\n"
         "it is journaled in $XDG_STATE_HOME/glimmerly/journals, which the next\n"
         "install or uninstall plays back if a run was cut short and nothing else\n"
         "has written into the image since (else it refuses). A damaged\n"
         "boot sector is refused. Shut the emulator down first: an image it holds\n"
         "locked is refused, as are a stream-optimised VMDK, a compressed or\n"
         "encrypted qcow2 and a differencing VHD, which QEMU cannot write in place.\n"
         "  --partition  N, 1 to 4: that MBR partition (default: the first FAT one)\n"
         "  --name       LOGO.SYS (default; an animated logo, checked as Load checks\n"
         "               it), or LOGOW.SYS / LOGOS.SYS (a still 320x400 bitmap: the\n"
         "               \"please wait\" and \"safe to turn off\" screens)",
         RunInstall},
        {"uninstall", "uninstall IMAGE [--partition N] [--name LOGO.SYS|LOGOW.SYS|LOGOS.SYS]",
         "Puts the newest backup that install kept (LOGO.Bnn, else LOGO.BAK) back\n"
         "as LOGO.SYS in IMAGE; without a backup, deletes LOGO.SYS. --partition\n"
         "and --name as for install; all or nothing, as install is.",
         RunUninstall},
        {"animate", "animate LOGO OUT [--shape 640x400|4:3]",
         "Writes the logo LOGO (.SYS) as the animated GIF OUT (.GIF): one whole\n"
         "cycle at 640x400, a frame per step of 100 ms, looping for ever. Refused\n"
         "as the Preview button refuses it. Prints the number of frames.\n"
         "  --shape  640x400 (default: square pixels) or 4:3 (as on a 4:3 monitor:\n"
         "           1600x1200, each logo pixel 5 wide and 3 tall)",
         RunAnimate},
        {"frame", "frame LOGO T OUT [--shape 640x400|4:3]",
         "Writes the logo LOGO (.SYS) as Preview shows it T steps (of 100 ms)\n"
         "after it started, to OUT (.PNG): 640x400, an 8-bit palette image\n"
         "holding the colours of that moment.\n"
         "  --shape  as for animate: 4:3 writes 1600x1200",
         RunFrame},
        {"thumbnail", "thumbnail LOGO OUT SIZE [--shape 640x400|4:3]",
         "Writes the first frame of the logo LOGO as a PNG OUT at most SIZE pixels\n"
         "wide (1 to 1024; never wider than the logo's own 640): what a file\n"
         "manager shows for it. A still 320x400 256-color screen (LOGOW.SYS,\n"
         "LOGOS.SYS) is drawn as it is; another file gives no OUT.\n"
         "  --shape  as for animate: 4:3 gives the 4:3 shape (SIZE x SIZE*3/4)",
         RunThumbnail},
#ifndef _WIN32
        {"plymouth",
         "plymouth LOGO DIR [--name NAME] [--shape 640x400|4:3] [--wait LOGOW.SYS] [--shutdown LOGOS.SYS]\n"
         "         [--install [--root ROOT] [--update-initramfs]]\n"
         "         plymouth --uninstall NAME [--root ROOT]",
         "Writes the logo LOGO (.SYS) as a Plymouth boot theme, the folder DIR/NAME:\n"
         "NAME.plymouth, NAME.script and the pictures, the frames that frame gives,\n"
         "shown on black, centred, at the largest whole multiple of 640x400 that\n"
         "fits (or filling the largest 4:3 rectangle), one step every 100 ms.\n"
         "Messages and password prompts appear below the picture (with the\n"
         "package plymouth-label). A theme of that name made before is replaced\n"
         "whole; any other DIR/NAME is refused.\n"
         "  --name      a-z, 0-9 and \"-\" (default: from LOGO's file name)\n"
         "  --shape     as for animate: 4:3 fills the largest 4:3 rectangle\n"
         "  --wait      a still 320x400 bitmap shown at shutdown and reboot\n"
         "  --shutdown  a still 320x400 bitmap shown when Plymouth is told to quit\n"
         "              at shutdown (at shutdown itself when --wait is not given)\n"
         "  --install   as root: copies the theme to /usr/share/plymouth/themes/NAME,\n"
         "              makes it the default (plymouth-set-default-theme) and\n"
         "              records the default it replaced\n"
         "  --root      install into ROOT/usr/share/plymouth and ROOT/etc/plymouth\n"
         "  --update-initramfs  runs update-initramfs -u afterwards, which the new\n"
         "              theme needs to show at the next boot\n"
         "  --uninstall as root: puts back the default the install recorded and\n"
         "              removes the theme NAME",
         RunPlymouth},
#endif
    };
    return table;
}

namespace {

void PrintHelp(std::ostream& out)
{
    out << "Usage: glimmerly-cli COMMAND [ARGUMENTS]\n"
           "       glimmerly-cli COMMAND --help\n"
           "       glimmerly-cli --version\n\n"
           "Glimmerly's file work without a display: animated Windows 95 start-up logos.\n\n"
           "Commands:\n";
    for (const Subcommand& c : Subcommands()) {
        // Only the first line of a synopsis is indented here; the longer ones carry the
        // indentation of their further lines in their own text.
        out << "  " << c.synopsis << "\n";
        std::string help = c.help;
        std::size_t start = 0;
        // Indents each line of the help separately. For "ab\ncd" the first pass finds the newline
        // at 2, prints "ab" and moves start to 3; the second finds none, prints "cd" and leaves.
        // An empty help prints nothing, and a trailing newline would not add a blank line, as
        // start would then equal the size.
        while (start < help.size()) {
            const auto end = help.find('\n', start);
            // Without a further newline, end is npos and the count is far too large, which substr
            // cuts to what is left of the text.
            out << "      " << help.substr(start, end - start) << "\n";
            if (end == std::string::npos)
                break;
            start = end + 1;
        }
    }
    // These numbers are written out by hand and have to be kept in step with kExitOk, kExitRefused
    // and kExitUsage.
    out << "\nExit status:\n"
           "  0  done\n"
           "  1  a file was refused or a file operation failed\n"
           "  2  a usage error: an unknown command or option, a missing or non-numeric value,\n"
           "     or a value outside its option's range\n";
}

// A wrong command line gets one line on what was wrong and where the help is: the whole help
// would push the line that matters out of sight.
int UsageFailure(const std::string& who, const std::string& what)
{
    // The first argument doubles as the command to type, so it must be one that accepts --help:
    // "glimmerly-cli tile" gives "Try 'glimmerly-cli tile --help'".
    std::cerr << who << ": " << what << "\n"
              << "Try '" << who << " --help' for more information.\n";
    return kExitUsage;
}

}  // namespace
}  // namespace glimmerly::cli

int main(int argc, char** argv)
{
    using namespace glimmerly::cli;
    std::vector<std::string> args = glimmerly::ProgramArguments(argc, argv);
    // Everything below reads args[0], so the empty list has to be dealt with first.
    if (args.empty())
        return UsageFailure("glimmerly-cli", "no command given");
    // Asked-for help goes to standard output with status 0, unlike a usage error, which writes to
    // standard error and returns 2. These words count only in first place; after a command name
    // the loop below looks for them.
    if (args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
        PrintHelp(std::cout);
        return kExitOk;
    }
    if (args[0] == "--version") {
        // The macro has to be a string literal, because it is joined to its neighbours at compile
        // time.
        std::cout << "glimmerly-cli " GLIMMERLY_VERSION "\n";
        return kExitOk;
    }
    for (const Subcommand& c : Subcommands()) {
        // args[0] is a std::string, so this compares the text and not the pointers. The match is
        // exact, including case: "Tile" is not "tile".
        if (args[0] != c.name)
            continue;
        // The command's own name is dropped, so positional[0] in a subcommand is its first real
        // argument. With nothing after the name the list is empty, and the subcommand itself
        // reports what it expects.
        std::vector<std::string> rest(args.begin() + 1, args.end());
        // The search for help comes before the subcommand parses anything. "tile --help" therefore
        // works although SRC and OUT are missing, and so does a request at the end of an otherwise
        // wrong line. It also wins over an option waiting for a value: "reduce a.bmp b.bmp
        // --colors --help" prints the help.
        for (const std::string& a : rest) {
            // After "--" the words are plain arguments, so a file called "-h" can still be named.
            // The "--" itself stays in rest, where ParseArgs needs it for the same purpose.
            if (a == "--")
                break;
            if (a == "--help" || a == "-h") {
                std::cout << "Usage: glimmerly-cli " << c.synopsis << "\n\n" << c.help << "\n";
                return kExitOk;
            }
        }
        try {
            // A subcommand that returns normally has chosen its own exit status, which is passed
            // on unchanged. Only UsageError and IoError are translated here; a subcommand that can
            // meet another kind of refusal handles it itself, as RunImport does with
            // ImportRefused.
            return c.run(rest);
        } catch (const UsageError& e) {
            // The subcommand's name goes into the message, so the hint leads to its own help
            // instead of the full list.
            return UsageFailure(std::string("glimmerly-cli ") + c.name, e.what());
        } catch (const glimmerly::IoError& e) {
            // A failed file step is no usage error: it returns 1 and prints no hint at the help.
            return Refuse(FileErrorMessage(e));
        }
    }
    // Reached only when no table entry matched. The size test lets a lone "-" fall through to the
    // message for an unknown command, while "-x" and "--colors" are called options. Both cases
    // return 2.
    if (args[0].size() > 1 && args[0][0] == '-')
        return UsageFailure("glimmerly-cli", "unknown option " + args[0]);
    return UsageFailure("glimmerly-cli", "unknown command \"" + args[0] + "\"");
}
