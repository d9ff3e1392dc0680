// SPDX-License-Identifier: GPL-3.0-or-later
// Small text helpers shared by the settings file, the help file and the file
// dialogs' rules: trimming and comparing without regard to case (ASCII).
#pragma once

#include <string>

namespace glimmerly {

// `s` without the leading and trailing characters listed in `blanks`.
std::string Trim(const std::string& s, const char* blanks = " \t\r");
std::string LowerCase(std::string s);
std::string UpperCase(std::string s);
bool SameTextIgnoringCase(const std::string& a, const std::string& b);

}  // namespace glimmerly
