// SPDX-License-Identifier: GPL-3.0-or-later
// ProcessIdentity from /proc/PID/stat; the ending through pidfd_open and
// pidfd_send_signal, the pidfd opened before the start time is read, so
// what was checked is what is signalled.
#include "platform/process_identity.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <sstream>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace glimmerly {
namespace {

struct StatFields {
    char state = '?';
    int parent = 0;
    std::uint64_t startTime = 0;
};

// Fields 3 (state), 4 (parent) and 22 (start time) of /proc/PID/stat. The name in
// field 2 may hold spaces and parentheses: the fields after it start after
// its last ')'.
std::optional<StatFields> ReadStat(int pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!in || !std::getline(in, line))
        return std::nullopt;
    const std::size_t close = line.rfind(')');
    if (close == std::string::npos)
        return std::nullopt;
    std::istringstream rest(line.substr(close + 1));
    StatFields f;
    rest >> f.state >> f.parent;
    std::string skip;
    for (int field = 5; field < 22 && rest; ++field)
        rest >> skip;
    rest >> f.startTime;
    if (!rest)
        return std::nullopt;
    return f;
}

bool OwnedByUs(int pid)
{
    struct stat st {};
    return ::stat(("/proc/" + std::to_string(pid)).c_str(), &st) == 0 && st.st_uid == ::geteuid();
}

int PidfdOpen(int pid) { return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)); }

int PidfdSignal(int pidfd, int signal)
{
    return static_cast<int>(::syscall(SYS_pidfd_send_signal, pidfd, signal, nullptr, 0));
}

// True when the pidfd's process ends within `ms`.
bool EndsWithin(int pidfd, int ms)
{
    pollfd p{pidfd, POLLIN, 0};
    for (;;) {
        const int r = ::poll(&p, 1, ms);
        if (r < 0 && errno == EINTR)
            continue;
        return r > 0;
    }
}

}  // namespace

int ParentOf(int pid)
{
    const std::optional<StatFields> f = ReadStat(pid);
    return f ? f->parent : 0;
}

std::optional<ProcessIdentity> IdentityOf(int pid)
{
    if (pid <= 0)
        return std::nullopt;
    const auto stat = ReadStat(pid);
    if (!stat || stat->state == 'Z' || stat->state == 'X')
        return std::nullopt;
    return ProcessIdentity{pid, stat->startTime};
}

ProcessIdentity ThisProcess()
{
    return IdentityOf(static_cast<int>(::getpid())).value_or(ProcessIdentity{static_cast<int>(::getpid()), 0});
}

bool StillRuns(const ProcessIdentity& who) { return IdentityOf(who.pid) == std::optional<ProcessIdentity>(who); }

std::string ProcessName(int pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/comm");
    std::string name;
    std::getline(in, name);
    return name;
}

bool EndIfStillIt(const ProcessIdentity& who, int graceMs)
{
    if (who.pid <= 0)
        return true;
    const int pidfd = PidfdOpen(who.pid);
    if (pidfd < 0)
        return errno == ESRCH || !StillRuns(who);
    // The pidfd names whichever process had the number when it was opened;
    // that it is still the recorded one is read only now.
    bool gone;
    if (!StillRuns(who) || !OwnedByUs(who.pid)) {
        gone = !StillRuns(who);
    } else {
        PidfdSignal(pidfd, SIGTERM);
        gone = EndsWithin(pidfd, graceMs);
        if (!gone) {
            PidfdSignal(pidfd, SIGKILL);
            gone = EndsWithin(pidfd, 10000);
        }
    }
    ::close(pidfd);
    return gone;
}

}  // namespace glimmerly
