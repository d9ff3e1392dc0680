// SPDX-License-Identifier: GPL-3.0-or-later
// Our names are UTF-8; Windows' wide calls take UTF-16. And its error codes
// become the errno values the rest of the file layer speaks.
#pragma once

#include <string>

namespace glimmerly::windows {

std::wstring Widen(const std::string& utf8);
std::string Narrow(const std::wstring& utf16);
// The errno value closest to a GetLastError() code.
int ErrnoOf(unsigned long code);
// ErrnoOf(GetLastError()).
int LastErrno();

}  // namespace glimmerly::windows
