// SPDX-License-Identifier: GPL-3.0-or-later
// Small text helpers shared by the settings file, the help file and the
// file-name rules: trimming and comparing without regard to case (ASCII), and
// how a file name is written into a message.
#pragma once

#include <string>

namespace glimmerly {

// `s` without the leading and trailing characters listed in `blanks`.
std::string Trim(const std::string& s, const char* blanks = " \t\r");
std::string LowerCase(std::string s);
std::string UpperCase(std::string s);
bool SameTextIgnoringCase(const std::string& a, const std::string& b);

// A file name as a message shows it: control characters (line breaks, tabs,
// Escape, the C1 controls) written as \n, \r, \t or \xHH, so a name can
// neither break a message's line nor move or colour the user's terminal.
// Every other name, backslashes included, is shown as it is.
std::string ShownName(const std::string& name);

}  // namespace glimmerly
