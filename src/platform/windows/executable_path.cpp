// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/executable_path.h"

#include <windows.h>

#include "platform/windows/wide_text.h"

namespace glimmerly {

// Asks Windows for the running program's path, doubling the buffer until it fits, and returns it
// as UTF-8, empty on failure.
std::string ExecutablePath()
{
    std::wstring buf(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = ::GetModuleFileNameW(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
        if (n == 0)
            return {};
        // A count equal to the buffer's size means the path was cut short.
        if (n < buf.size()) {
            buf.resize(n);
            return windows::Narrow(buf);
        }
        buf.resize(buf.size() * 2);
    }
}

}  // namespace glimmerly
