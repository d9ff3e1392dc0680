// SPDX-License-Identifier: GPL-3.0-or-later
// The bookkeeping behind TemporaryFileGuard that both systems share: a
// fixed table of slots, one a guard, each holding a temporary file's name
// and whether the file under it is ours. The handler that ends the program
// (a signal handler here, the console's control handler on Windows) reads
// it, so it lives in fixed buffers, each slot's state is published through
// lock-free atomics, and nothing the handler reaches allocates or locks.
//
// `System` says what differs: `Char`, the character of a name the system's
// calls take; `kPathChars`, the longest name with its terminating zero;
// `pause()`, a wait of about a millisecond; `removeFile(name)`. The handler
// calls only those two, which must be safe in it.
#pragma once

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <functional>

namespace glimmerly {

template <typename System>
class TemporaryFileSlots {
public:
    using Char = typename System::Char;
    static constexpr int kSlots = 8;  // writers nest at most twice (a copy across file systems)
    // How long the handler waits for a naming call in another thread: a link
    // or a rename takes microseconds; a hung network file system must not
    // keep the program from ending.
    static constexpr int kBusyWaitMilliseconds = 2000;

    // A free slot taken for a guard, or -1 when there is none (the guard's
    // file is then unguarded).
    int claim()
    {
        for (int i = 0; i < kSlots; ++i) {
            int expected = kFree;
            if (slots_[i].state.compare_exchange_strong(expected, kClaimed))
                return i;
        }
        return -1;
    }

    void release(int slot)
    {
        if (slot >= 0)
            slots_[slot].state.store(kFree);
    }

    // Records the name `name()` gives (a string of Char with size() and
    // c_str(), made only once no handler is ending the program) as being
    // made, runs `create` and records its outcome. False with errno EINTR,
    // nothing called, when a handler has begun ending the program and it
    // did not end.
    template <typename Name>
    bool create(int slot, const Name& name, const std::function<bool()>& create)
    {
        if (!waitUnlessEnding()) {
            errno = EINTR;
            return false;
        }
        const auto& path = name();
        const bool recorded = slot >= 0 && path.size() < System::kPathChars;
        if (recorded)
            std::memcpy(slots_[slot].path, path.c_str(), (path.size() + 1) * sizeof(Char));
        return whileBusy(slot, recorded, kOwned, kClaimed, [&] {
            const bool made = create();
            if (const auto hook = namingHook_.load())
                hook(made);
            return made;
        });
    }

    // Runs `rename`, which moves the recorded file away from its name; from
    // then on the handler leaves the name alone. Refused as create is.
    bool handOver(int slot, const std::function<bool()>& rename)
    {
        if (!waitUnlessEnding()) {
            errno = EINTR;
            return false;
        }
        const bool recorded = slot >= 0 && slots_[slot].state.load() == kOwned;
        return whileBusy(slot, recorded, kClaimed, kOwned, rename);
    }

    // The slot's file is no longer ours (it has just been removed).
    void forget(int slot)
    {
        if (slot >= 0)
            slots_[slot].state.store(kClaimed);
    }

    // For the handler: from now on no thread names or renames a temporary
    // file; every file recorded as ours is removed, after waiting a moment
    // for a slot whose file is being named or renamed right now.
    void removeOwned()
    {
        ending_.store(true);
        for (Slot& slot : slots_) {
            for (int waited = 0; slot.state.load() == kBusy && waited < kBusyWaitMilliseconds; ++waited)
                System::pause();
            if (slot.state.load() == kOwned)
                System::removeFile(slot.path);
        }
    }

    // For the handler, should the program live on after all: its writers may work again.
    void endingOver() { ending_.store(false); }

    void setNamingHook(void (*hook)(bool made)) { namingHook_.store(hook); }

private:
    enum SlotState : int {
        kFree,     // no guard holds the slot
        kClaimed,  // a guard holds it; no file of ours under its path
        kBusy,     // the path is being created or renamed away right now
        kOwned,    // the file under the path is ours: the handler removes it
    };

    struct Slot {
        std::atomic<int> state{kFree};
        Char path[System::kPathChars]{};
    };

    static_assert(std::atomic<int>::is_always_lock_free);
    static_assert(std::atomic<bool>::is_always_lock_free);
    static_assert(std::atomic<void (*)(bool)>::is_always_lock_free);

    // Runs `step` with the slot, when `recorded`, marked busy; then marks it
    // `done` when the step says it did, else (false or an exception) `undone`.
    template <typename Step>
    bool whileBusy(int slot, bool recorded, SlotState done, SlotState undone, const Step& step)
    {
        if (recorded)
            slots_[slot].state.store(kBusy);
        bool did = false;
        try {
            did = step();
        } catch (...) {
            if (recorded)
                slots_[slot].state.store(undone);
            throw;
        }
        if (recorded)
            slots_[slot].state.store(did ? done : undone);
        return did;
    }

    // While a handler in another thread ends the program, this thread waits
    // for the end instead of naming anything; false when it did not come.
    bool waitUnlessEnding()
    {
        for (int waited = 0; ending_.load() && waited < kBusyWaitMilliseconds; ++waited)
            System::pause();
        return !ending_.load();
    }

    Slot slots_[kSlots];
    std::atomic<void (*)(bool)> namingHook_{nullptr};
    std::atomic<bool> ending_{false};
};

}  // namespace glimmerly
