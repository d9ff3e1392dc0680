// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/settings.h"

#include "platform/environment.h"
#include "platform/file_status.h"
#include "platform/make_folders.h"
#include "platform/paths.h"
#include "settings/ini_file.h"

namespace glimmerly {
namespace {

// Decides from the executable's path which folder holds the program's files, and keeps the result
// of a display test in a settings file. ProgramFilePath and IniFileName both go through
// ProgramFileLocation, so other files land in the same folder as the settings file. The display
// test functions take the file name they are given and open their own IniFile.
std::string configFolder() { return ConfigHome() + "/glimmerly"; }

std::string settingsBaseName(const std::string& executablePath)
{
    return WithoutExtension(BaseNameOf(executablePath)) + ".INI";
}

}  // namespace

bool KeepsFilesBesideProgram(const std::string& executablePath)
{
    const std::string folder = FolderOf(executablePath);
    // The last check makes a copy portable: once /opt/x/prog.INI exists beside /opt/x/prog, later
    // calls answer true.
    return FileExists(folder + "/CMakeCache.txt") || FileExists(folder + "/../CMakeCache.txt") ||
           FileExists(folder + "/" + settingsBaseName(executablePath));
}

std::string ProgramFileLocation(const std::string& executablePath, const std::string& fileName)
{
    if (KeepsFilesBesideProgram(executablePath))
        return FolderOf(executablePath) + "/" + fileName;
    return configFolder() + "/" + fileName;
}

std::string ProgramFilePath(const std::string& executablePath, const std::string& fileName)
{
    const std::string path = ProgramFileLocation(executablePath, fileName);
    MakeFolders(FolderOf(path));  // a failure shows up when the file is written
    return path;
}

std::string IniFileName(const std::string& executablePath)
{
    return ProgramFileLocation(executablePath, settingsBaseName(executablePath));
}

DisplayTestOutcome ResolveCanDo640x400(const std::string& iniFileName, const std::function<bool()>& canSwitchTo640x400)
{
    IniFile ini(iniFileName);
    DisplayTestOutcome outcome;
    // A missing or malformed value falls back to 0 and so runs the test, as does a number such as
    // 3.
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
            // The answer already stands in the outcome, so a failed save loses only the stored
            // copy and the next call tests again.
            outcome.writeError = e.what();
        }
        break;
    }
    return outcome;
}

void StoreCanDo640x400(const std::string& iniFileName, bool can)
{
    // A save rewrites the whole file, so it is read first to keep the other settings.
    IniFile ini(iniFileName);
    ini.writeInteger("Settings", "CanDo640x400", can ? 2 : 1);
}

}  // namespace glimmerly
