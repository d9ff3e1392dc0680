// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/environment.h"

#include <cstdlib>

namespace glimmerly {

std::optional<std::string> EnvironmentValue(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
}

std::string ConfigHome()
{
    if (const auto xdg = EnvironmentValue("XDG_CONFIG_HOME"); xdg && xdg->starts_with('/'))
        return *xdg;
    return EnvironmentValue("HOME").value_or(".") + "/.config";
}

std::string TemporaryFolder()
{
    if (const auto tmp = EnvironmentValue("TMPDIR"); tmp && tmp->starts_with('/'))
        return *tmp;
    return "/tmp";
}

}  // namespace glimmerly
