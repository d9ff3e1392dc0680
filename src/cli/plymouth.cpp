// SPDX-License-Identifier: GPL-3.0-or-later
// glimmerly-cli plymouth LOGO DIR: the logo as a Plymouth boot theme in
// DIR/NAME, and with --install that theme made the system's (or a root
// folder's) boot theme; --uninstall NAME takes it out again.
#include <iostream>

#include "cli/cli_common.h"
#include "cli/commands.h"
#include "cli/preview_args.h"
#include "platform/folder_swap.h"
#include "plymouth/theme_export.h"
#include "plymouth/theme_install.h"
#include "plymouth/theme_name.h"
#include "plymouth/theme_writer.h"

namespace glimmerly::cli {
namespace {

// Builds the command to run again from the arguments as they were given, each passed through
// ShellWord, so the user gets the whole line back with sudo in front. Both installing and
// uninstalling end here when not run as root.
int RefuseWithoutRoot(const std::vector<std::string>& args)
{
    std::string command = "sudo glimmerly-cli plymouth";
    for (const std::string& a : args)
        command += " " + ShellWord(a);
    return Refuse("installing a boot theme changes the system and is root's business; run:\n  " + command);
}

// Without --root the root folder is "/", the running system itself; RunPlymouth compares with that
// same text to decide on its closing hint.
std::string RootOption(const ParsedArgs& parsed)
{
    const std::string* root = parsed.value("root");
    return root == nullptr ? std::string("/") : *root;
}

// Called only once --uninstall is known to be present, which is what allows its value to be
// dereferenced below. Usage mistakes are reported before the check for root, so nobody is told to
// repeat a wrong command with sudo.
int Uninstall(const ParsedArgs& parsed, const std::vector<std::string>& args)
{
    if (!parsed.positional.empty())
        throw UsageError("--uninstall NAME takes no LOGO or DIR");
    // --root is missing from this list on purpose: it is accepted here and picks the folder the
    // theme is removed from.
    for (const char* other : {"name", "shape", "shutdown", "wait"})
        if (parsed.has(other))
            throw UsageError(std::string("--uninstall takes no --") + other);
    if (parsed.has("install") || parsed.has("update-initramfs"))
        throw UsageError("--uninstall goes without --install and --update-initramfs");
    const std::string name = *parsed.value("uninstall");
    if (const auto problem = ThemeNameProblem(name))
        throw UsageError(*problem);
    if (!RunningAsRoot())
        return RefuseWithoutRoot(args);
    const ThemeUninstalled done = UninstallTheme(name, RootOption(parsed));
    std::cout << "Removed the theme " << name << " from " << ThemesFolderIn(RootOption(parsed)) << "\n";
    // An empty restoredDefault means there is no boot theme to report as put back, so the hint
    // about update-initramfs is left out too.
    if (!done.restoredDefault.empty())
        std::cout << "The boot theme is " << done.restoredDefault
                  << " again; update-initramfs -u makes it take effect.\n";
    return kExitOk;
}

}  // namespace

int RunPlymouth(const std::vector<std::string>& args)
{
    const ParsedArgs parsed =
        ParseArgs(args, {"name", "shape", "shutdown", "wait", "root", "uninstall"}, {"install", "update-initramfs"});
    // Uninstalling branches off before the count of positionals, since it takes none while the
    // other forms need exactly two.
    if (parsed.has("uninstall"))
        return Uninstall(parsed, args);
    if (parsed.positional.size() != 2)
        throw UsageError("expects LOGO and DIR");
    if (!parsed.has("install") && (parsed.has("root") || parsed.has("update-initramfs")))
        throw UsageError("--root and --update-initramfs go with --install");
    // Refused whenever both are given, even for --root /, because only the presence of the options
    // is tested.
    if (parsed.has("root") && parsed.has("update-initramfs"))
        throw UsageError("--update-initramfs rebuilds this system's boot image, not that of --root");

    ThemeRequest request;
    request.logoPath = parsed.positional[0];
    request.shape = ShapeOption(parsed);
    // A name derived from the logo's path goes through the same check as one given with --name, so
    // an unusable file name ends in a UsageError too.
    request.name = parsed.value("name") ? *parsed.value("name") : ThemeNameFor(request.logoPath);
    if (const auto problem = ThemeNameProblem(request.name))
        throw UsageError(*problem);
    if (const std::string* wait = parsed.value("wait"))
        request.waitPath = *wait;
    if (const std::string* shutdown = parsed.value("shutdown"))
        request.shutdownPath = *shutdown;
    const bool install = parsed.has("install");
    // Asked before anything is written, so a refused install leaves no theme in DIR. Without
    // --install no root is needed.
    if (install && !RunningAsRoot())
        return RefuseWithoutRoot(args);

    // The theme is written to DIR first and installed from that folder, so an install that fails
    // does so after the "Wrote" line has been printed. The two error types caught below become
    // refusals; any other exception goes on to the caller.
    try {
        const ThemeWritten written = WritePlymouthTheme(request, parsed.positional[1]);
        std::cout << "Wrote the Plymouth theme " << request.name << " to " << written.folder << " (" << written.files
                  << " files, " << written.ticks << (written.ticks == 1 ? " tick" : " ticks") << " a cycle)\n";
        if (!install)
            return kExitOk;
        const std::string root = RootOption(parsed);
        const ThemeInstalled installed = InstallTheme(written.folder, root);
        std::cout << "Installed it as " << installed.folder << " and made it the boot theme"
                  << (installed.previousDefault.empty() ? std::string()
                                                        : " (in place of " + installed.previousDefault + ")")
                  << "\n";
        if (installed.labelPluginMissing)
            std::cout << "Plymouth's label plugin (the package plymouth-label) is not installed: without it the\n"
                         "theme draws no text, neither messages nor the prompt for a disk's password.\n";
        if (parsed.has("update-initramfs")) {
            UpdateInitramfs();
            std::cout << "Rebuilt the boot image: the next boot shows the theme.\n";
        } else if (root == "/") {
            // Printed only for the running system: with --root /mnt, say, neither this hint nor a
            // rebuild follows.
            std::cout << "Run update-initramfs -u to make it take effect at the next boot.\n";
        }
        return kExitOk;
    } catch (const ThemeRefusal& e) {
        return Refuse(e.what());
    } catch (const ThemeInstallError& e) {
        return Refuse(e.what());
    }
}

}  // namespace glimmerly::cli
