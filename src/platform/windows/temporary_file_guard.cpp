// SPDX-License-Identifier: GPL-3.0-or-later
// The table of temporary files for the console's control handler. Windows
// has no end signals: Ctrl+C, Ctrl+Break, closing the console window, a
// log-off or a shut-down each run the handler in a thread of their own,
// while the program goes on. The handler removes every file recorded as
// ours, waiting a moment for a slot whose file is being named or renamed
// right now, and then lets the default handler end the program.
#include "platform/temporary_file_guard.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <windows.h>

#include "platform/windows/wide_text.h"

namespace glimmerly {
namespace {

constexpr int kSlots = 8;  // writers nest at most twice (a copy across volumes)
constexpr std::size_t kPathChars = 32768;
constexpr int kBusyWaitMilliseconds = 2000;

enum SlotState : int {
    kFree,     // no guard holds the slot
    kClaimed,  // a guard holds it; no file of ours under its path
    kBusy,     // the path is being created or renamed away right now
    kOwned,    // the file under the path is ours: the handler removes it
};

struct Slot {
    std::atomic<int> state{kFree};
    wchar_t path[kPathChars];
};
Slot slots[kSlots];
std::atomic<void (*)(bool)> namingHook{nullptr};
std::atomic<bool> ending{false};

BOOL WINAPI removeTemporaryFiles(DWORD)
{
    ending.store(true);
    for (Slot& slot : slots) {
        for (int waited = 0; slot.state.load() == kBusy && waited < kBusyWaitMilliseconds; ++waited)
            ::Sleep(1);
        if (slot.state.load() == kOwned)
            ::DeleteFileW(slot.path);
    }
    return FALSE;  // the next handler, in the end the default one, ends the program
}

void installHandler()
{
    static std::once_flag installed;
    std::call_once(installed, [] { ::SetConsoleCtrlHandler(removeTemporaryFiles, TRUE); });
}

// Once the handler has begun, no new name is made: the program is ending.
bool waitUnlessEnding()
{
    for (int waited = 0; ending.load() && waited < kBusyWaitMilliseconds; ++waited)
        ::Sleep(1);
    return !ending.load();
}

}  // namespace

TemporaryFileGuard::TemporaryFileGuard()
{
    installHandler();
    for (int i = 0; i < kSlots; ++i) {
        int expected = kFree;
        if (slots[i].state.compare_exchange_strong(expected, kClaimed)) {
            slot_ = i;
            return;
        }
    }
}

TemporaryFileGuard::~TemporaryFileGuard()
{
    if (slot_ >= 0)
        slots[slot_].state.store(kFree);
}

bool TemporaryFileGuard::create(const std::string& path, const std::function<bool()>& create)
{
    if (!waitUnlessEnding()) {
        errno = EINTR;
        return false;
    }
    const std::wstring wide = windows::Widen(path);
    const bool recorded = slot_ >= 0 && wide.size() < kPathChars;
    if (recorded) {
        std::memcpy(slots[slot_].path, wide.c_str(), (wide.size() + 1) * sizeof(wchar_t));
        slots[slot_].state.store(kBusy);
    }
    bool made = false;
    try {
        made = create();
        if (const auto hook = namingHook.load())
            hook(made);
    } catch (...) {
        if (recorded)
            slots[slot_].state.store(kClaimed);
        throw;
    }
    if (recorded)
        slots[slot_].state.store(made ? kOwned : kClaimed);
    if (made) {
        path_ = path;
        ours_ = true;
    }
    return made;
}

bool TemporaryFileGuard::handOver(const std::function<bool()>& rename)
{
    if (!waitUnlessEnding()) {
        errno = EINTR;
        return false;
    }
    const bool recorded = slot_ >= 0 && slots[slot_].state.load() == kOwned;
    if (recorded)
        slots[slot_].state.store(kBusy);
    bool moved = false;
    try {
        moved = rename();
    } catch (...) {
        if (recorded)
            slots[slot_].state.store(kOwned);
        throw;
    }
    if (recorded)
        slots[slot_].state.store(moved ? kClaimed : kOwned);
    if (moved)
        ours_ = false;
    return moved;
}

void TemporaryFileGuard::remove()
{
    if (ours_)
        ::DeleteFileW(windows::Widen(path_).c_str());
    ours_ = false;
    if (slot_ >= 0)
        slots[slot_].state.store(kClaimed);
}

void SetNamingHookForTests(void (*hook)(bool made)) { namingHook.store(hook); }

// Windows has no file size signal: a write past a quota fails as a full disk.
void IgnoreFileSizeSignal() {}

}  // namespace glimmerly
