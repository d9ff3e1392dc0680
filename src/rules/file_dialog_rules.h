// SPDX-License-Identifier: GPL-3.0-or-later
// The rules the file dialogs apply to a chosen name: the filter text's
// description and pattern pairs, the default extension for a name typed
// without one, and whether the chosen extension differs from the default.
#pragma once

#include <string>
#include <vector>

#include "settings/ini_file.h"

namespace glimmerly {

struct NameFilter {
    std::string description;  // as the dialog lists it, patterns included
    std::vector<std::string> patterns;
    bool operator==(const NameFilter&) const = default;
};

// Splits "Bitmap (*.BMP)|*.BMP|All|*.*" into its pairs. A description that
// does not show its patterns gets them appended in parentheses, so the
// dialog can list it ("Bitmap file|*.BMP" -> "Bitmap file (*.BMP)").
std::vector<NameFilter> ParseNameFilters(const std::string& filter);

// `path` with "." + `defaultExt` appended when its name has no extension.
std::string WithDefaultExtension(const std::string& path, const std::string& defaultExt);

// The one name among `folderEntries` that differs from `fileName` (a name
// alone) only in the case of its extension ("photo.BMP" -> "photo.bmp"), or
// "" when there is none or more than one. A name that stands in the list
// as it is is its own answer.
std::string ExtensionCaseVariant(const std::string& fileName, const std::vector<std::string>& folderEntries);

// What an open dialog takes for `path` on a file system that tells the case
// of letters apart: `path` when it exists, else the one file of its folder
// whose name differs only in the extension's case, else `path`.
std::string ResolveOpenName(const std::string& path);

// The filter every file dialog offers after its own ones.
inline constexpr const char* kAllFilesFilter = "All files (*)";

struct DialogSize {
    int width = 0;
    int height = 0;
    bool operator==(const DialogSize&) const = default;
};

// The size the file dialogs open at: what the user last left ("FileDialog":
// Width, Height), else 760x480, which shows the name, size, type and date
// columns whole; never smaller than 400x300 nor larger than the screen.
DialogSize FileDialogSize(const IniFile& ini, int screenWidth, int screenHeight);
void SaveFileDialogSize(IniFile& ini, DialogSize size);

}  // namespace glimmerly
