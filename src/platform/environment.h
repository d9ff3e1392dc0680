// SPDX-License-Identifier: GPL-3.0-or-later
// The process's environment, read only: looking a folder up never creates
// it (see MakeFolders for the writer that needs one).
#pragma once

#include <optional>
#include <string>

namespace glimmerly {

// The value of the environment variable `name`, or nothing when it is unset.
std::optional<std::string> EnvironmentValue(const char* name);

// The user's configuration folder: $XDG_CONFIG_HOME when it is an absolute
// path, else $HOME/.config (./.config without a HOME). Not created.
std::string ConfigHome();

// The folder for temporary files, without a trailing separator: $TMPDIR
// when it is an absolute path, else /tmp (on Windows, the folder GetTempPath
// names: %TMP%, %TEMP%...). Not created.
std::string TemporaryFolder();

}  // namespace glimmerly
