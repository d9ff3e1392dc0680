// SPDX-License-Identifier: GPL-3.0-or-later
// The end signals' handler over the table of temporary files
// (temporary_file_guard_slots.h). The handler may only use async-signal-safe
// calls: the table's atomics, nanosleep, unlink, sigaction and raise.
//
// Naming a file and recording its name cannot be one step, so the step that
// names it (and the one that renames it away) runs with the end signals
// held back in its thread and the slot marked as busy. A signal meant for
// the process then goes to the naming thread only once the outcome is
// recorded, or to another thread, whose handler waits for that outcome.
#include "platform/temporary_file_guard.h"
#include "platform/temporary_file_guard_slots.h"
#include "platform/test_seams.h"

#include <array>
#include <cerrno>
#include <csignal>
#include <ctime>
#include <mutex>
#include <pthread.h>
#include <unistd.h>

namespace glimmerly {
namespace {

constexpr std::array<int, 3> kEndSignals = {SIGTERM, SIGINT, SIGHUP};

struct PosixNames {
    using Char = char;
    static constexpr std::size_t kPathChars = 4096;
    static void pause()
    {
        const timespec millisecond{0, 1000000};
        ::nanosleep(&millisecond, nullptr);
    }
    static void removeFile(const char* path) { ::unlink(path); }
};

constinit TemporaryFileSlots<PosixNames> slots;
struct sigaction previousActions[kEndSignals.size()];

void removeTemporaryFiles(int sig)
{
    const int savedErrno = errno;
    slots.removeOwned();
    for (std::size_t i = 0; i < kEndSignals.size(); ++i)
        if (kEndSignals[i] == sig)
            ::sigaction(sig, &previousActions[i], nullptr);
    errno = savedErrno;
    // Delivered once this handler returns, now with the old disposition.
    ::raise(sig);
    // Should a handler of the program's own let it live on, its writers
    // may work again.
    slots.endingOver();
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
    slot_ = slots.claim();
}

TemporaryFileGuard::~TemporaryFileGuard() { slots.release(slot_); }

bool TemporaryFileGuard::create(const std::string& path, const std::function<bool()>& create)
{
    const EndSignalsHeld held;
    const bool made = slots.create(
        slot_, [&]() -> const std::string& { return path; }, create);
    if (made) {
        path_ = path;
        ours_ = true;
    }
    return made;
}

bool TemporaryFileGuard::handOver(const std::function<bool()>& rename)
{
    const EndSignalsHeld held;
    const bool moved = slots.handOver(slot_, rename);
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
    slots.forget(slot_);
}

void SetNamingHookForTests(void (*hook)(bool made)) { slots.setNamingHook(hook); }

void IgnoreFileSizeSignal() { std::signal(SIGXFSZ, SIG_IGN); }

}  // namespace glimmerly
