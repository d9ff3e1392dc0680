// SPDX-License-Identifier: GPL-3.0-or-later
// The commands the Windows build of glimmerly-cli cannot carry out: install
// and uninstall copy through GNU mtools, which does not build for Windows.
// Each refuses with what it would need.
#include "cli/cli_common.h"
#include "cli/commands.h"

namespace glimmerly::cli {

int RunInstall(const std::vector<std::string>&)
{
    return Refuse("install needs GNU mtools, which this Windows build of glimmerly-cli cannot run; "
                  "install the logo from Linux, or copy it into the image with the emulator's own tools");
}

int RunUninstall(const std::vector<std::string>&)
{
    return Refuse("uninstall needs GNU mtools, which this Windows build of glimmerly-cli cannot run");
}

}  // namespace glimmerly::cli
