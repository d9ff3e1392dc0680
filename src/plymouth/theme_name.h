// SPDX-License-Identifier: GPL-3.0-or-later
// The name of a Plymouth theme: it becomes a folder name and an argument of
// plymouth-set-default-theme, which pastes it into a sed expression, so only
// lower-case letters, digits and inner hyphens are let through.
#pragma once

#include <optional>
#include <string>

namespace glimmerly {

// Why `name` cannot name a theme, or nothing when it can: one to 64 of
// [a-z0-9-], not starting or ending with "-" (a leading one would be read
// as an option), and not "default", which the theme chooser takes as --reset.
std::optional<std::string> ThemeNameProblem(const std::string& name);

// The theme name proposed for the logo `logoPath`: its file name without the
// extension, in lower case, every run of other characters one "-"; a name
// with nothing left becomes "glimmerly-logo".
std::string ThemeNameFor(const std::string& logoPath);

}  // namespace glimmerly
