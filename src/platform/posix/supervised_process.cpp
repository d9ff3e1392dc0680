// SPDX-License-Identifier: GPL-3.0-or-later
// SupervisedProcess: fork and exec, because posix_spawn cannot ask for the
// parent-death signal. Everything the child needs is made before the fork;
// between fork and exec it calls only async-signal-safe functions.
#include "platform/supervised_process.h"

#include <cerrno>
#include <exception>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include "platform/io_error.h"
#include "platform/posix/c_strings.h"
#include "platform/write_confinement.h"

namespace glimmerly {
namespace {

// Starts a child process, catches its output and error output in one pipe, and ends it with
// SIGTERM, then SIGKILL if needed. The constructor waits until a second pipe either delivers the
// child's errno or closes, which a successful exec causes through close-on-exec. From then on pid_
// and status_ tell whether the child still runs, and running() is where its exit status is
// collected. The destructor ends the child before it closes the output pipe.
void SleepMs(int ms)
{
    timespec t{ms / 1000, static_cast<long>(ms % 1000) * 1000000L};
    while (::nanosleep(&t, &t) != 0 && errno == EINTR) {
    }
}

// The parent reads this number from the error pipe into startError_. _exit skips the exit handlers
// and stream buffers that the fork copied from the parent.
[[noreturn]] void ChildFails(int errorPipe, int error)
{
    (void)!::write(errorPipe, &error, sizeof error);
    ::_exit(127);
}

}  // namespace

SupervisedProcess::SupervisedProcess(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
                                     const std::vector<int>& passedFds, int deathSignal,
                                     const std::function<void(int pid)>& beforeExec, int confinement)
{
    std::vector<char*> args = posix::CStrings(argv);
    std::vector<char*> env = posix::CStrings(environment);

    int out[2];
    int errorPipe[2];
    int go[2];
    if (::pipe2(out, O_CLOEXEC) != 0) {
        startError_ = errno;
        return;
    }
    if (::pipe2(errorPipe, O_CLOEXEC) != 0) {
        startError_ = errno;
        ::close(out[0]);
        ::close(out[1]);
        return;
    }
    if (::pipe2(go, O_CLOEXEC) != 0) {
        startError_ = errno;
        for (const int fd : {out[0], out[1], errorPipe[0], errorPipe[1]})
            ::close(fd);
        return;
    }
    // Copies above every target, so that dup2 onto 3, 4... never overwrites one still to be placed.
    std::vector<int> copies;
    for (const int fd : passedFds)
        copies.push_back(::fcntl(fd, F_DUPFD_CLOEXEC, 64));
    const pid_t parent = ::getpid();

    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(out[0]);
        ::close(errorPipe[0]);
        ::close(go[1]);
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        for (int s : {SIGTERM, SIGINT, SIGHUP, SIGPIPE})
            ::signal(s, SIG_DFL);
        ::setpgid(0, 0);
        ::prctl(PR_SET_PDEATHSIG, deathSignal);
        if (::getppid() != parent)
            ::_exit(127);  // we died before the death signal was armed
        char ready = 0;
        ssize_t told;
        while ((told = ::read(go[0], &ready, 1)) < 0 && errno == EINTR) {
        }
        if (told != 1)
            ::_exit(127);  // we died, or gave up on it, before it was recorded
        if (confinement >= 0)
            if (const int refused = TakeOnConfinement(confinement); refused != 0)
                ChildFails(errorPipe[1], refused);
        const int devNull = ::open("/dev/null", O_RDONLY);
        if (devNull < 0 || ::dup2(devNull, 0) < 0 || ::dup2(out[1], 1) < 0 || ::dup2(out[1], 2) < 0)
            ChildFails(errorPipe[1], errno);
        for (std::size_t i = 0; i < copies.size(); ++i)
            if (copies[i] < 0 || ::dup2(copies[i], 3 + static_cast<int>(i)) < 0)
                ChildFails(errorPipe[1], copies[i] < 0 ? EBADF : errno);
        ::execvpe(args[0], args.data(), env.data());
        ChildFails(errorPipe[1], errno);
    }
    const int forkError = errno;
    for (const int c : copies)
        if (c >= 0)
            ::close(c);
    ::close(out[1]);
    ::close(errorPipe[1]);
    ::close(go[0]);
    if (pid < 0) {
        startError_ = forkError;
        ::close(out[0]);
        ::close(errorPipe[0]);
        ::close(go[1]);
        return;
    }
    // Set here as well as in the child, so the group is there whichever runs first.
    ::setpgid(pid, pid);
    if (beforeExec) {
        try {
            beforeExec(static_cast<int>(pid));
        } catch (...) {
            ::close(go[1]);  // the child reads end of file and ends without running the program
            int status = 0;
            while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
            ::close(out[0]);
            ::close(errorPipe[0]);
            throw;
        }
    }
    const char ready = 1;
    while (::write(go[1], &ready, 1) < 0 && errno == EINTR) {
    }
    ::close(go[1]);
    int childError = 0;
    ssize_t got;
    while ((got = ::read(errorPipe[0], &childError, sizeof childError)) < 0 && errno == EINTR) {
    }
    ::close(errorPipe[0]);
    if (got == static_cast<ssize_t>(sizeof childError)) {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        startError_ = childError;
        ::close(out[0]);
        return;
    }
    pid_ = pid;
    outRead_ = out[0];
    ::fcntl(outRead_, F_SETFL, ::fcntl(outRead_, F_GETFL) | O_NONBLOCK);
}

SupervisedProcess::~SupervisedProcess()
{
    end();
    if (outRead_ >= 0)
        ::close(outRead_);
}

bool SupervisedProcess::running()
{
    // A status_ of 0 or more means the child is already reaped, so its number is neither waited
    // for nor signalled again.
    if (pid_ <= 0 || status_ >= 0)
        return false;
    int status = 0;
    const pid_t r = ::waitpid(pid_, &status, WNOHANG);
    if (r == 0)
        return true;
    if (r == pid_)
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    else
        status_ = 255;  // not ours to wait for any more
    // Takes in what the child wrote just before it ended.
    output();
    return false;
}

bool SupervisedProcess::waitFor(int milliseconds)
{
    // Time is counted in sleeps of 10 ms: a limit of 25 checks at 0, 10, 20 and 30 and then gives
    // up, and a limit of 0 checks once.
    for (int waited = 0; running(); waited += 10) {
        if (waited >= milliseconds)
            return false;
        SleepMs(10);
    }
    return true;
}

void SupervisedProcess::end(int milliseconds)
{
    // The whole group, while its leader is not yet reaped and the group's
    // number cannot have gone to another: a helper's own children too.
    if (!running())
        return;
    ::kill(-pid_, SIGTERM);
    if (waitFor(milliseconds))
        return;
    ::kill(-pid_, SIGKILL);
    waitFor(60000);
}

// Returns everything caught since the start, not just the new part. The read end does not block,
// so the loop stops when the pipe is empty for now, at its end or on an error. Each call also
// makes room in the pipe for a child that writes much.
std::string SupervisedProcess::output()
{
    if (outRead_ >= 0) {
        char buf[4096];
        for (;;) {
            const ssize_t n = ::read(outRead_, buf, sizeof buf);
            if (n > 0) {
                caught_.append(buf, static_cast<std::size_t>(n));
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            break;
        }
    }
    return caught_;
}

}  // namespace glimmerly
