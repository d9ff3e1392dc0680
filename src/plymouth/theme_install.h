// SPDX-License-Identifier: GPL-3.0-or-later
// A theme folder made by this program installed as the system's boot
// theme, and taken out again: the folder copied whole into
// ROOT/usr/share/plymouth/themes/NAME, the default set by
// plymouth-set-default-theme (its arguments a vector, the root reached
// through a descriptor), and the default it replaced kept in the theme's own
// folder, so that uninstalling puts it back. No other file is touched.
#pragma once

#include <stdexcept>
#include <string>

namespace glimmerly {

// An install or uninstall that cannot go ahead, with what to do instead.
class ThemeInstallError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Where a root's themes and Plymouth's configuration lie.
std::string ThemesFolderIn(const std::string& root);
std::string PlymouthConfigIn(const std::string& root);

// The file in an installed theme's folder that names the default theme it
// replaced.
constexpr const char* kPreviousDefaultFile = "previous-default";

struct ThemeInstalled {
    std::string folder;               // ROOT/usr/share/plymouth/themes/NAME
    std::string previousDefault;      // the default before, as recorded
    bool labelPluginMissing = false;  // plymouth-label is not installed: no text is drawn
};

// Copies the theme folder `themeFolder` (whose last name is the theme's) to
// `root` ("/" for this system) and makes it the default. Throws
// ThemeInstallError (not our theme, the theme chooser failed) or IoError.
ThemeInstalled InstallTheme(const std::string& themeFolder, const std::string& root);

struct ThemeUninstalled {
    std::string restoredDefault;  // the default put back; "" when the default was another theme and stays
};

// Puts back the default that InstallTheme recorded (when NAME is still the
// default) and removes the theme's folder from `root`.
ThemeUninstalled UninstallTheme(const std::string& name, const std::string& root);

// Runs update-initramfs -u, so that the next boot shows the new default.
void UpdateInitramfs();

}  // namespace glimmerly
