// SPDX-License-Identifier: GPL-3.0-or-later
#include "rules/settings.h"

#include <cstdlib>
#include <filesystem>

#include "platform/file_status.h"
#include "platform/paths.h"
#include "rules/ini_file.h"

namespace glimmerly {
namespace {

// Decides which folder holds the program's files and remembers the result of a display test in the
// settings file. IniFileName goes through ProgramFilePath, which picks the executable's folder or
// this one. A relative XDG_CONFIG_HOME is ignored in favour of HOME, and without HOME the current
// folder is the base.
std::string configFolder()
{
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg != nullptr && xdg[0] == '/')
        return std::string(xdg) + "/glimmerly";
    const char* home = std::getenv("HOME");
    return std::string(home != nullptr ? home : ".") + "/.config/glimmerly";
}

std::string settingsBaseName(const std::string& executablePath)
{
    return WithoutExtension(BaseNameOf(executablePath)) + ".INI";
}

}  // namespace

bool KeepsFilesBesideProgram(const std::string& executablePath)
{
    const std::string folder = FolderOf(executablePath);
    // A CMake cache here or one level up marks a build folder. A settings file already beside the
    // program also keeps its other files there.
    return FileExists(folder + "/CMakeCache.txt") || FileExists(folder + "/../CMakeCache.txt") ||
           FileExists(folder + "/" + settingsBaseName(executablePath));
}

std::string ProgramFilePath(const std::string& executablePath, const std::string& fileName)
{
    if (KeepsFilesBesideProgram(executablePath))
        return FolderOf(executablePath) + "/" + fileName;
    const std::string fallback = configFolder();
    std::error_code ec;
    std::filesystem::create_directories(fallback, ec);  // a failure shows up when the file is written
    return fallback + "/" + fileName;
}

std::string IniFileName(const std::string& executablePath)
{
    return ProgramFilePath(executablePath, settingsBaseName(executablePath));
}

DisplayTestOutcome ResolveCanDo640x400(const std::string& iniFileName, const std::function<bool()>& canSwitchTo640x400)
{
    IniFile ini(iniFileName);
    DisplayTestOutcome outcome;
    // 1 stores a failed test and 2 a passed one. The fallback 0, like any other value, runs the
    // test.
    switch (ini.readInteger("Settings", "CanDo640x400", 0)) {
    case 1:
        outcome.canDo640x400 = false;
        break;
    case 2:
        outcome.canDo640x400 = true;
        break;
    default:
        outcome.tested = true;
        outcome.canDo640x400 = canSwitchTo640x400();
        try {
            ini.writeInteger("Settings", "CanDo640x400", outcome.canDo640x400 ? 2 : 1);
        } catch (const IniWriteError& e) {
            // The result still holds for this run; only the message is passed on to the caller.
            outcome.writeError = e.what();
        }
        break;
    }
    return outcome;
}

}  // namespace glimmerly
