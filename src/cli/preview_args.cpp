// SPDX-License-Identifier: GPL-3.0-or-later
// Reading a logo for animate and frame: each refusal message on a line of its own.
#include "cli/preview_args.h"

#include "cli/cli_common.h"

namespace glimmerly::cli {

std::optional<LogoPicture> ReadLogoPicture(const std::string& path)
{
    LogoPictureLoad load = LoadLogoPicture(path);
    for (const std::string& message : load.messages)
        Refuse(message);
    return std::move(load.picture);
}

}  // namespace glimmerly::cli
