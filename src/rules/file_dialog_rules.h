// SPDX-License-Identifier: GPL-3.0-or-later
// The rules the file dialogs apply to a chosen name: the filter text's
// description and pattern pairs, the default extension for a name typed
// without one, and whether the chosen extension differs from the default.
#pragma once

#include <string>
#include <vector>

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

// True when the name carries an extension other than `defaultExt`,
// compared without regard to case (a name ending in "." counts as one).
bool ExtensionDiffers(const std::string& path, const std::string& defaultExt);

// True when `fileName` (the name alone) matches the wildcard `pattern`
// ("*" any run, "?" one character) without regard to case.
bool MatchesPattern(const std::string& fileName, const std::string& pattern);

}  // namespace glimmerly
