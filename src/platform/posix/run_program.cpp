// SPDX-License-Identifier: GPL-3.0-or-later
// RunProgram: posix_spawnp with two pipes, drained together through poll so
// that a program writing much to one of them never blocks on the other.
#include "platform/run_program.h"
#include "platform/posix/c_strings.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// Runs a program to its end and returns its output, error output and exit status in a ProgramRun.
// The RunProgram overloads lead to Run, which sets up pipes and descriptor copies, spawns the
// child, lets Drain collect the output and then reaps the child. Drain must come before the wait,
// since a child blocked on a full pipe would not exit. Failures to start are reported in
// startError, not thrown. EnvironmentWith builds an environment list from this process's own,
// which a caller can pass on.
extern char** environ;

namespace glimmerly {
namespace {

// Owns both ends of a pipe. Either end can be closed early, because closeOne sets it to -1 and the
// destructor then passes over it.
class Pipe {
public:
    Pipe()
    {
        if (::pipe2(fds_, O_CLOEXEC) != 0)
            fds_[0] = fds_[1] = -1;
    }
    ~Pipe()
    {
        closeRead();
        closeWrite();
    }
    // A copy would close the same descriptor numbers a second time.
    Pipe(const Pipe&) = delete;
    Pipe& operator=(const Pipe&) = delete;
    bool ok() const { return fds_[0] >= 0; }
    int readEnd() const { return fds_[0]; }
    int writeEnd() const { return fds_[1]; }
    void closeRead() { closeOne(fds_[0]); }
    void closeWrite() { closeOne(fds_[1]); }

private:
    static void closeOne(int& fd)
    {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
    int fds_[2];
};

// Reads both pipes until the program closes them. Past `deadline` (never,
// when it is time_point::max()) the program is killed and what it wrote so
// far is all there is: a program it started may still hold the pipes.
void Drain(Pipe& outPipe, Pipe& errPipe, ProgramRun& run, pid_t pid, std::chrono::steady_clock::time_point deadline)
{
    pollfd fds[2] = {{outPipe.readEnd(), POLLIN, 0}, {errPipe.readEnd(), POLLIN, 0}};
    std::string* sinks[2] = {&run.out, &run.err};
    int open = 2;
    while (open > 0) {
        int wait = -1;
        // Without a deadline `wait` stays -1 and poll sleeps until a pipe has something to report.
        if (deadline != std::chrono::steady_clock::time_point::max() && !run.timedOut) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) {
                ::kill(pid, SIGKILL);
                run.timedOut = true;
                return;
            } else {
                // The cast above drops fractions, so 5.7 ms left counts as 5; adding 1 keeps poll
                // from waking just short of the deadline. The cap keeps the value within an int,
                // and a longer wait simply takes more rounds.
                wait = static_cast<int>(std::min<long long>(left.count() + 1, 60000));
            }
        }
        if (::poll(fds, 2, wait) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        for (int i = 0; i < 2; ++i) {
            // POLLHUP still calls for a read: data may remain in the pipe, and only a read of 0
            // marks its end.
            if (fds[i].fd < 0 || (fds[i].revents & (POLLIN | POLLHUP | POLLERR)) == 0)
                continue;
            char buf[4096];
            const ssize_t n = ::read(fds[i].fd, buf, sizeof buf);
            if (n > 0) {
                sinks[i]->append(buf, static_cast<std::size_t>(n));
            } else if (n == 0 || errno != EINTR) {
                // poll ignores a negative descriptor, so the finished pipe drops out while the
                // other is still read.
                fds[i].fd = -1;
                --open;
            }
        }
    }
}

}  // namespace

ProgramRun RunProgram(const std::vector<std::string>& argv, const std::vector<std::string>& environment)
{
    return RunProgram(argv, environment, {});
}

namespace {

ProgramRun Run(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
               const std::vector<int>& passedFds, std::optional<std::chrono::milliseconds> limit)
{
    // The limit counts from here, so the time spent on spawning is part of it.
    const auto deadline = limit ? std::chrono::steady_clock::now() + *limit
                                : std::chrono::steady_clock::time_point::max();
    ProgramRun run;
    // args[0] is used as the program name below, so an empty argv must stop here.
    if (argv.empty()) {
        run.startError = EINVAL;
        return run;
    }
    Pipe outPipe;
    Pipe errPipe;
    if (!outPipe.ok() || !errPipe.ok()) {
        run.startError = errno;
        return run;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child reads end of file at once instead of sharing this process's standard input.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, outPipe.writeEnd(), 1);
    posix_spawn_file_actions_adddup2(&actions, errPipe.writeEnd(), 2);
    // Copies above every target first: dup2 onto the same number would keep
    // close-on-exec set, and a later target could overwrite an earlier source.
    std::vector<int> copies;
    for (const int fd : passedFds) {
        const int copy = ::fcntl(fd, F_DUPFD_CLOEXEC, 64);
        if (copy < 0) {
            run.startError = errno;
            for (const int c : copies)
                ::close(c);
            posix_spawn_file_actions_destroy(&actions);
            return run;
        }
        copies.push_back(copy);
    }
    // Order decides the numbers: passedFds {9, 5} puts 9 at descriptor 3 and 5 at 4.
    for (std::size_t i = 0; i < copies.size(); ++i)
        posix_spawn_file_actions_adddup2(&actions, copies[i], 3 + static_cast<int>(i));

    std::vector<char*> args = posix::CStrings(argv);
    std::vector<char*> env = posix::CStrings(environment);

    pid_t pid = 0;
    // posix_spawnp returns its error number, so errno is not consulted.
    const int spawnError = ::posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), env.data());
    posix_spawn_file_actions_destroy(&actions);
    for (const int c : copies)
        ::close(c);
    if (spawnError != 0) {
        run.startError = spawnError;
        return run;
    }
    // While this process held a write end, the reads in Drain would never see end of file.
    outPipe.closeWrite();
    errPipe.closeWrite();
    Drain(outPipe, errPipe, run, pid, deadline);

    int status = 0;
    // Also reaps a child that Drain killed at the deadline, so no zombie is left.
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) {
            run.startError = errno;
            return run;
        }
    }
    run.started = true;
    // An exit code of 3 stays 3, while death by SIGKILL, signal 9, becomes 137.
    run.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return run;
}

}  // namespace

ProgramRun RunProgram(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
                      const std::vector<int>& passedFds)
{
    return Run(argv, environment, passedFds, std::nullopt);
}

ProgramRun RunProgram(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
                      const std::vector<int>& passedFds, std::chrono::milliseconds limit)
{
    return Run(argv, environment, passedFds, limit);
}

// Prefixes are compared with whole "NAME=value" entries: "HOME" would also drop "HOMEPAGE=x",
// while "HOME=" drops just the one variable. Entries in `extra` are appended without replacing, so
// a name being overridden should be in dropPrefixes too, or it appears twice.
std::vector<std::string> EnvironmentWith(const std::vector<std::string>& dropPrefixes,
                                         const std::vector<std::string>& extra)
{
    std::vector<std::string> result;
    for (char** e = environ; e != nullptr && *e != nullptr; ++e) {
        const std::string entry = *e;
        bool drop = false;
        for (const std::string& prefix : dropPrefixes)
            drop = drop || entry.starts_with(prefix);
        if (!drop)
            result.push_back(entry);
    }
    result.insert(result.end(), extra.begin(), extra.end());
    return result;
}

}  // namespace glimmerly
