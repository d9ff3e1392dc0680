// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/environment.h"

#include <cstdlib>
#include <windows.h>

#include "platform/windows/wide_text.h"

namespace glimmerly {

std::optional<std::string> EnvironmentValue(const char* name)
{
    const wchar_t* value = ::_wgetenv(windows::Widen(name).c_str());
    return value != nullptr ? std::optional<std::string>(windows::Narrow(value)) : std::nullopt;
}

// Where XDG's folder is on Linux: the roaming application data.
std::string ConfigHome()
{
    if (const auto appData = EnvironmentValue("APPDATA"); appData && !appData->empty())
        return *appData;
    return EnvironmentValue("USERPROFILE").value_or(".");
}

std::string TemporaryFolder()
{
    wchar_t folder[MAX_PATH + 1] = {};
    const DWORD n = ::GetTempPathW(MAX_PATH + 1, folder);
    if (n == 0 || n > MAX_PATH)
        return ".";
    std::wstring path(folder, n);
    if (path.size() > 3 && (path.back() == L'\\' || path.back() == L'/'))
        path.pop_back();  // "C:\Temp\" and "C:\Temp" name one folder; "C:\" keeps its own
    return windows::Narrow(path);
}

}  // namespace glimmerly
