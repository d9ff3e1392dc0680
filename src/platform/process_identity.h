// SPDX-License-Identifier: GPL-3.0-or-later
// A process named so that its number cannot mislead: its id and its start
// time (clock ticks after boot, from /proc/PID/stat), since a process id is
// reused once its process is gone. A record that outlives us names a helper
// this way, and a later run ends it only when both still agree.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace glimmerly {

struct ProcessIdentity {
    int pid = 0;
    std::uint64_t startTime = 0;
    bool operator==(const ProcessIdentity&) const = default;
};

// The process that has `pid` now, if any (a zombie counts as gone).
std::optional<ProcessIdentity> IdentityOf(int pid);
// This process.
ProcessIdentity ThisProcess();
// True while the process named by `who` runs (the same id and start time).
bool StillRuns(const ProcessIdentity& who);
// The process id of `pid`'s parent, or 0 when `pid` is gone.
int ParentOf(int pid);
// The short name the kernel keeps for the process (/proc/PID/comm), or "".
std::string ProcessName(int pid);

// Ends the process named by `who` when it is still that process and
// belongs to this user: SIGTERM, then SIGKILL after `graceMs`. Its identity
// is confirmed through a pidfd, which keeps naming that very process, so
// the signal can never reach another one that took its number. True when
// it is gone afterwards (or was already).
bool EndIfStillIt(const ProcessIdentity& who, int graceMs);

}  // namespace glimmerly
