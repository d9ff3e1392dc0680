// SPDX-License-Identifier: GPL-3.0-or-later
// The table of temporary files for the end signals' handler. The handler
// may only use async-signal-safe calls, so the paths live in fixed buffers
// and each slot is claimed and published through lock-free atomics.
#include "platform/temporary_file_guard.h"

#include <array>
#include <atomic>
#include <csignal>
#include <cstring>
#include <mutex>
#include <unistd.h>

namespace glimmerly {
namespace {

constexpr int kSlots = 8;  // writers nest at most twice (a copy across file systems)
constexpr std::size_t kPathBytes = 4096;
constexpr std::array<int, 3> kEndSignals = {SIGTERM, SIGINT, SIGHUP};

struct Slot {
    std::atomic<bool> claimed{false};
    std::atomic<bool> published{false};
    char path[kPathBytes];
};
Slot slots[kSlots];
struct sigaction previousActions[kEndSignals.size()];

static_assert(std::atomic<bool>::is_always_lock_free);

void removeTemporaryFiles(int sig)
{
    for (Slot& slot : slots)
        if (slot.published.load())
            ::unlink(slot.path);
    for (std::size_t i = 0; i < kEndSignals.size(); ++i)
        if (kEndSignals[i] == sig)
            ::sigaction(sig, &previousActions[i], nullptr);
    // Delivered once this handler returns, now with the old disposition.
    ::raise(sig);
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

}  // namespace

TemporaryFileGuard::TemporaryFileGuard(const std::string& path)
{
    installHandlers();
    if (path.size() >= kPathBytes)
        return;
    for (int i = 0; i < kSlots; ++i) {
        bool expected = false;
        if (slots[i].claimed.compare_exchange_strong(expected, true)) {
            std::memcpy(slots[i].path, path.c_str(), path.size() + 1);
            slots[i].published.store(true);
            slot_ = i;
            return;
        }
    }
}

TemporaryFileGuard::~TemporaryFileGuard()
{
    if (slot_ < 0)
        return;
    slots[slot_].published.store(false);
    slots[slot_].claimed.store(false);
}

void IgnoreFileSizeSignal() { std::signal(SIGXFSZ, SIG_IGN); }

}  // namespace glimmerly
