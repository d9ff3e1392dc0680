// SPDX-License-Identifier: GPL-3.0-or-later
// The console's control handler over the table of temporary files
// (temporary_file_guard_slots.h). Windows has no end signals: Ctrl+C,
// Ctrl+Break, closing the console window, a log-off or a shut-down each run
// the handler in a thread of their own, while the program goes on. The
// handler removes every file recorded as ours, waiting a moment for a slot
// whose file is being named or renamed right now, and then lets the default
// handler end the program.
#include "platform/temporary_file_guard.h"
#include "platform/temporary_file_guard_slots.h"
#include "platform/test_seams.h"

#include <mutex>
#include <windows.h>

#include "platform/windows/wide_text.h"

namespace glimmerly {
namespace {

struct WindowsNames {
    using Char = wchar_t;
    static constexpr std::size_t kPathChars = 32768;
    static void pause() { ::Sleep(1); }
    static void removeFile(const wchar_t* path) { ::DeleteFileW(path); }
};

constinit TemporaryFileSlots<WindowsNames> slots;

BOOL WINAPI removeTemporaryFiles(DWORD)
{
    slots.removeOwned();
    return FALSE;  // the next handler, in the end the default one, ends the program
}

void installHandler()
{
    static std::once_flag installed;
    std::call_once(installed, [] { ::SetConsoleCtrlHandler(removeTemporaryFiles, TRUE); });
}

}  // namespace

TemporaryFileGuard::TemporaryFileGuard()
{
    installHandler();
    slot_ = slots.claim();
}

TemporaryFileGuard::~TemporaryFileGuard() { slots.release(slot_); }

// Once the handler has begun, no new name is made: the program is ending.
bool TemporaryFileGuard::create(const std::string& path, const std::function<bool()>& create)
{
    const bool made = slots.create(
        slot_, [&] { return windows::Widen(path); }, create);
    if (made) {
        path_ = path;
        ours_ = true;
    }
    return made;
}

bool TemporaryFileGuard::handOver(const std::function<bool()>& rename)
{
    const bool moved = slots.handOver(slot_, rename);
    if (moved)
        ours_ = false;
    return moved;
}

void TemporaryFileGuard::remove()
{
    if (ours_)
        ::DeleteFileW(windows::Widen(path_).c_str());
    ours_ = false;
    slots.forget(slot_);
}

void SetNamingHookForTests(void (*hook)(bool made)) { slots.setNamingHook(hook); }

// Windows has no file size signal: a write past a quota fails as a full disk.
void IgnoreFileSizeSignal() {}

}  // namespace glimmerly
