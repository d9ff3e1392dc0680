// SPDX-License-Identifier: GPL-3.0-or-later
// The argument and environment arrays exec and posix_spawn take: pointers
// into the strings, ended by a null pointer. The strings must outlive it.
#pragma once

#include <string>
#include <vector>

namespace glimmerly::posix {

inline std::vector<char*> CStrings(const std::vector<std::string>& strings)
{
    std::vector<char*> pointers;
    pointers.reserve(strings.size() + 1);
    for (const std::string& s : strings)
        pointers.push_back(const_cast<char*>(s.c_str()));
    pointers.push_back(nullptr);
    return pointers;
}

}  // namespace glimmerly::posix
