// SPDX-License-Identifier: GPL-3.0-or-later
// Where the settings file lives, and the display test whose outcome it keeps.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace glimmerly {

// Whether the program keeps its files beside itself: when it runs from its
// build folder (a CMakeCache.txt in the executable's folder or its parent)
// or is a portable copy (its settings file already stands beside it). An
// installed program keeps them in the XDG folders instead.
bool KeepsFilesBesideProgram(const std::string& executablePath);

// Where the program keeps its file `fileName`: beside the executable when
// KeepsFilesBesideProgram, otherwise in $XDG_CONFIG_HOME/glimmerly/
// (default ~/.config/glimmerly/). A look-up: nothing is created.
std::string ProgramFileLocation(const std::string& executablePath, const std::string& fileName);

// ProgramFileLocation for a file about to be written there (the generated
// background): its folder is created when it is missing.
std::string ProgramFilePath(const std::string& executablePath, const std::string& fileName);

// The executable's path with its extension replaced by ".INI" (appended when
// it has none), placed by ProgramFileLocation's rule; the folder is created
// by the first save of the settings file.
std::string IniFileName(const std::string& executablePath);

struct DisplayTestOutcome {
    bool canDo640x400 = false;
    bool tested = false;                    // the test ran now (it runs once, then is stored)
    std::optional<std::string> writeError;  // "Unable to write to ..." when it could not be stored
};

// Reads "Settings"/CanDo640x400 from the settings file: 1 cannot, 2 can;
// anything else runs `canSwitchTo640x400` and stores 2 or 1. The answer is
// that of an X server of its own (X11); other kinds of display server are
// answered by their kind and never read or write it.
DisplayTestOutcome ResolveCanDo640x400(const std::string& iniFileName, const std::function<bool()>& canSwitchTo640x400);

// Stores what a switch itself showed (2 can, 1 cannot) in one save; throws
// IniWriteError when the settings file cannot be written.
void StoreCanDo640x400(const std::string& iniFileName, bool can);

}  // namespace glimmerly
