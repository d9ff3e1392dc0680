// SPDX-License-Identifier: GPL-3.0-or-later
// The table of temporary files for the end signals' handler. The handler
// may only use async-signal-safe calls, so the paths live in fixed buffers
// and each slot's state is published through lock-free atomics.
//
// Naming a file and recording its name cannot be one step, so the step that
// names it (and the one that renames it away) runs with the end signals
// held back in its thread and the slot marked as busy. A signal meant for
// the process then goes to the naming thread only once the outcome is
// recorded, or to another thread, whose handler waits for that outcome.
#include "platform/temporary_file_guard.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <mutex>
#include <pthread.h>
#include <unistd.h>

namespace glimmerly {
namespace {

constexpr int kSlots = 8;  // writers nest at most twice (a copy across file systems)
constexpr std::size_t kPathBytes = 4096;
constexpr std::array<int, 3> kEndSignals = {SIGTERM, SIGINT, SIGHUP};
// How long the handler waits for a naming call in another thread: a link
// or a rename takes microseconds; a hung network file system must not keep
// the program from ending.
constexpr int kBusyWaitMilliseconds = 2000;

enum SlotState : int {
    kFree,     // no guard holds the slot
    kClaimed,  // a guard holds it; no file of ours under its path
    kBusy,     // the path is being created or renamed away right now
    kOwned,    // the file under the path is ours: the handler removes it
};

struct Slot {
    std::atomic<int> state{kFree};
    char path[kPathBytes];
};
Slot slots[kSlots];
struct sigaction previousActions[kEndSignals.size()];
std::atomic<void (*)(bool)> namingHook{nullptr};
// Set by the handler: from then on no thread names or renames a temporary
// file, so what the handler removes stays removed.
std::atomic<bool> ending{false};

static_assert(std::atomic<int>::is_always_lock_free);

void removeTemporaryFiles(int sig)
{
    const int savedErrno = errno;
    ending.store(true);
    for (Slot& slot : slots) {
        const timespec millisecond{0, 1000000};
        for (int waited = 0; slot.state.load() == kBusy && waited < kBusyWaitMilliseconds; ++waited)
            ::nanosleep(&millisecond, nullptr);
        if (slot.state.load() == kOwned)
            ::unlink(slot.path);
    }
    for (std::size_t i = 0; i < kEndSignals.size(); ++i)
        if (kEndSignals[i] == sig)
            ::sigaction(sig, &previousActions[i], nullptr);
    errno = savedErrno;
    // Delivered once this handler returns, now with the old disposition.
    ::raise(sig);
    // Should a handler of the program's own let it live on, its writers
    // may work again.
    ending.store(false);
}

// Asked for each guard, not once: a forked child or a later handler of the
// program's own may have replaced ours in the meantime.
void installHandlers()
{
    static std::mutex installing;
    const std::lock_guard lock(installing);
    for (std::size_t i = 0; i < kEndSignals.size(); ++i) {
        struct sigaction current {};
        ::sigaction(kEndSignals[i], nullptr, &current);
        // A signal the program was told to ignore (nohup) stays ignored.
        if (current.sa_handler == SIG_IGN || current.sa_handler == removeTemporaryFiles)
            continue;
        struct sigaction action {};
        action.sa_handler = removeTemporaryFiles;
        sigemptyset(&action.sa_mask);
        for (const int other : kEndSignals)
            sigaddset(&action.sa_mask, other);
        ::sigaction(kEndSignals[i], &action, &previousActions[i]);
    }
}

// While a handler in another thread ends the program, this thread waits
// for the end instead of naming anything; false when it did not come.
bool waitUnlessEnding()
{
    const timespec millisecond{0, 1000000};
    for (int waited = 0; ending.load() && waited < kBusyWaitMilliseconds; ++waited)
        ::nanosleep(&millisecond, nullptr);
    return !ending.load();
}

// Holds the end signals back in this thread while it lives.
class EndSignalsHeld {
public:
    EndSignalsHeld()
    {
        sigset_t held;
        sigemptyset(&held);
        for (const int sig : kEndSignals)
            sigaddset(&held, sig);
        ::pthread_sigmask(SIG_BLOCK, &held, &previous_);
    }
    ~EndSignalsHeld() { ::pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }
    EndSignalsHeld(const EndSignalsHeld&) = delete;
    EndSignalsHeld& operator=(const EndSignalsHeld&) = delete;

private:
    sigset_t previous_;
};

}  // namespace

TemporaryFileGuard::TemporaryFileGuard()
{
    installHandlers();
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
    const EndSignalsHeld held;
    if (!waitUnlessEnding()) {
        errno = EINTR;
        return false;
    }
    const bool recorded = slot_ >= 0 && path.size() < kPathBytes;
    if (recorded) {
        std::memcpy(slots[slot_].path, path.c_str(), path.size() + 1);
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
    const EndSignalsHeld held;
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
    const EndSignalsHeld held;
    if (ours_)
        ::unlink(path_.c_str());
    ours_ = false;
    if (slot_ >= 0)
        slots[slot_].state.store(kClaimed);
}

void SetNamingHookForTests(void (*hook)(bool made)) { namingHook.store(hook); }

void IgnoreFileSizeSignal() { std::signal(SIGXFSZ, SIG_IGN); }

}  // namespace glimmerly
