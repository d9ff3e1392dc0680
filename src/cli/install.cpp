// SPDX-License-Identifier: GPL-3.0-or-later
// glimmerly-cli install LOGO IMAGE and uninstall IMAGE: a logo into, or out
// of, the root folder of the FAT file system in an emulator's disk image.
#include <iostream>

#include "cli/cli_common.h"
#include "cli/commands.h"
#include "diskimage/disk_image_error.h"
#include "diskimage/install_logo.h"

namespace glimmerly::cli {
namespace {

// Carries out install and uninstall. Both parse the same two options through ReadOptions, hand
// them to the disk-image code and print the message of its result. A DiskImageError becomes a
// refusal here, while a UsageError passes on to main.
LogoInstallOptions ReadOptions(const ParsedArgs& parsed)
{
    LogoInstallOptions options;
    if (const std::string* partition = parsed.value("partition")) {
        const long long n = ParseInteger(*partition, "--partition");
        // Checked before the cast to int. An MBR partition table has four primary entries, hence 1
        // to 4.
        if (n < 1 || n > 4)
            throw UsageError("--partition must be 1 to 4 (a primary partition), not " + *partition);
        options.partition = static_cast<int>(n);
    }
    if (const std::string* name = parsed.value("name")) {
        // An unknown name gives nothing and is a usage error. Without --name, the default of
        // LogoInstallOptions stands.
        const auto screen = ScreenFileName(*name);
        if (!screen)
            throw UsageError("--name must be LOGO.SYS, LOGOW.SYS or LOGOS.SYS, not \"" + *name + "\"");
        options.name = *screen;
    }
    return options;
}

}  // namespace

int RunInstall(const std::vector<std::string>& args)
{
    const ParsedArgs parsed = ParseArgs(args, {"partition", "name"}, {});
    if (parsed.positional.size() != 2)
        throw UsageError("expects LOGO and IMAGE");
    // Read before InstallLogo is called, so a bad option ends the command before any work on the
    // image.
    const LogoInstallOptions options = ReadOptions(parsed);
    try {
        const LogoInstallResult result = InstallLogo(parsed.positional[0], parsed.positional[1], options);
        std::cout << result.message() << "\n";
        return kExitOk;
    } catch (const DiskImageError& e) {
        return Refuse(e.what());
    }
}

int RunUninstall(const std::vector<std::string>& args)
{
    const ParsedArgs parsed = ParseArgs(args, {"partition", "name"}, {});
    if (parsed.positional.size() != 1)
        throw UsageError("expects IMAGE");
    // Outside the try on purpose: a wrong option is a usage error with its own exit code, not a
    // refused image.
    const LogoInstallOptions options = ReadOptions(parsed);
    try {
        const LogoUninstallResult result = UninstallLogo(parsed.positional[0], options);
        std::cout << result.message() << "\n";
        return kExitOk;
    } catch (const DiskImageError& e) {
        return Refuse(e.what());
    }
}

}  // namespace glimmerly::cli
