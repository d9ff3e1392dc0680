// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/environment.h"

#include <cstdlib>

namespace glimmerly {

// Reads settings from the process environment and turns them into folder paths. An unset variable
// becomes nullopt, while one set to nothing stays an empty string, so the callers can pick their
// own fallback.
std::optional<std::string> EnvironmentValue(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
}

std::string ConfigHome()
{
    // A relative or empty value fails the leading-slash test and falls through to HOME.
    if (const auto xdg = EnvironmentValue("XDG_CONFIG_HOME"); xdg && xdg->starts_with('/'))
        return *xdg;
    return EnvironmentValue("HOME").value_or(".") + "/.config";
}

std::string TemporaryFolder()
{
    std::string folder = EnvironmentValue("TMPDIR").value_or("");
    if (!folder.starts_with('/'))
        return "/tmp";
    // "/tmp/" and "/tmp" name one folder; "/" keeps its own.
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return folder;
}

}  // namespace glimmerly
