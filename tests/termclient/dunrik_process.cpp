// SPDX-License-Identifier: GPL-3.0-or-later
// Starting, feeding, reading and reaping dunrik in the tests.
#include "dunrik_process.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <csignal>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

std::vector<char*> ArgumentVector(const std::vector<std::string>& arguments)
{
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(DUNRIK_PATH));
    for (const auto& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    return argv;
}

// Follows the shell's convention: exit status 255 stays 255, death by SIGTERM (15) becomes 143. A
// program that catches the signal and exits with 143 itself looks the same here.
int StatusOf(int waitStatus)
{
    if (WIFEXITED(waitStatus))
        return WEXITSTATUS(waitStatus);
    if (WIFSIGNALED(waitStatus))
        return 128 + WTERMSIG(waitStatus);
    return kTimedOut;
}

}  // namespace

DunrikProcess::DunrikProcess(const std::vector<std::string>& arguments, TInput input)
{
    std::vector<char*> argv = ArgumentVector(arguments);
    if (input == TInput::inTerminal) {
        int master = -1;
        const pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
        if (pid == 0) {
            execv(DUNRIK_PATH, argv.data());
            _exit(127);
        }
        if (pid < 0)
            return;
        pid_ = pid;
        terminal_ = master;
        output_fd_ = master;
        return;
    }
    int outputPipe[2];
    int errorPipe[2];
    int inputPipe[2] = {-1, -1};
    if (pipe2(outputPipe, O_CLOEXEC) != 0)
        return;
    if (pipe2(errorPipe, O_CLOEXEC) != 0)
        return;
    if (input == TInput::inPipe && pipe2(inputPipe, O_CLOEXEC) != 0)
        return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (input == TInput::inPipe) {
        posix_spawn_file_actions_adddup2(&actions, inputPipe[0], 0);
    } else {
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    }
    posix_spawn_file_actions_adddup2(&actions, outputPipe[1], 1);
    posix_spawn_file_actions_adddup2(&actions, errorPipe[1], 2);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, DUNRIK_PATH, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(outputPipe[1]);
    close(errorPipe[1]);
    if (input == TInput::inPipe)
        close(inputPipe[0]);
    output_fd_ = outputPipe[0];
    errors_fd_ = errorPipe[0];
    input_ = inputPipe[1];
    if (spawned == 0)
        pid_ = pid;
}

DunrikProcess::~DunrikProcess()
{
    if (pid_ > 0 && !exited_)
        WaitForExit(0);
    CloseInput();
    if (output_fd_ >= 0)
        close(output_fd_);
    if (errors_fd_ >= 0)
        close(errors_fd_);
}

// Makes a single write, and a short count is reported as failure. Input larger than the pipe's
// free space blocks the caller until dunrik reads, so a test that must go on meanwhile calls this
// from another thread.
bool DunrikProcess::WriteInput(const std::string& bytes)
{
    const int fd = terminal_ >= 0 ? terminal_ : input_;
    return fd >= 0 && write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
}

void DunrikProcess::CloseInput()
{
    if (input_ >= 0)
        close(input_);
    input_ = -1;
}

bool DunrikProcess::WaitUntilStopped(int timeoutMs)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    const std::string tasks = "/proc/" + std::to_string(pid_) + "/task";
    while (Clock::now() < deadline) {
        std::error_code error;
        bool allStopped = true;
        for (auto entry = std::filesystem::directory_iterator(tasks, error);
             !error && entry != std::filesystem::directory_iterator(); entry.increment(error)) {
            // The state follows the command name in parentheses: "tid (dunrik) T ...".
            std::ifstream stat(entry->path() / "stat");
            std::string line;
            std::getline(stat, line);
            // Searched from the right because the name may itself contain a parenthesis. In "12
            // (dunrik) T" it is at index 10 and the state at 12. A thread that ended before its
            // file was read gives an empty line, which counts as not stopped.
            const auto close = line.rfind(')');
            if (close == std::string::npos || close + 2 >= line.size() || line[close + 2] != 'T')
                allStopped = false;
        }
        if (!error && allStopped)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

bool DunrikProcess::WaitForUnreadKeys(std::size_t count, int timeoutMs)
{
    // The count is the slave side's input queue, read through a second opening of the slave.
    const char* slaveName = terminal_ >= 0 ? ptsname(terminal_) : nullptr;
    // O_NOCTTY keeps this opening from making the slave the test's own controlling terminal.
    const int slave = slaveName == nullptr ? -1 : open(slaveName, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (slave < 0)
        return false;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    bool queued = false;
    while (!queued && Clock::now() < deadline) {
        int unread = 0;
        // In line mode the kernel counts only finished lines here, so single keys are counted only
        // once raw mode is on.
        queued = ioctl(slave, FIONREAD, &unread) == 0 && static_cast<std::size_t>(unread) >= count;
        if (!queued)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    close(slave);
    return queued;
}

bool DunrikProcess::WaitForRawMode(int timeoutMs)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (Clock::now() < deadline) {
        termios settings{};
        // The master side reports the settings the program on the slave side made.
        if (tcgetattr(terminal_, &settings) == 0 && (settings.c_lflag & ECHO) == 0)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

bool DunrikProcess::WaitForThreadCount(std::size_t count, int timeoutMs)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    const std::string tasks = "/proc/" + std::to_string(pid_) + "/task";
    while (Clock::now() < deadline) {
        std::error_code error;
        std::size_t running = 0;
        for (auto entry = std::filesystem::directory_iterator(tasks, error);
             !error && entry != std::filesystem::directory_iterator(); entry.increment(error))
            ++running;
        // A listing that failed is no count, so a vanished process never passes for one with few
        // threads.
        if (!error && running == count)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

bool DunrikProcess::SendIsBlocked() const
{
    const std::string tasks = "/proc/" + std::to_string(pid_) + "/task";
    std::error_code error;
    for (auto entry = std::filesystem::directory_iterator(tasks, error);
         !error && entry != std::filesystem::directory_iterator(); entry.increment(error)) {
        // A sleeping thread's system call: its number comes first ("running" when it runs).
        std::ifstream syscall(entry->path() / "syscall");
        long number = -1;
        if (!(syscall >> number) || (number != SYS_sendto && number != SYS_sendmsg))
            continue;
        std::ifstream stat(entry->path() / "stat");
        std::string line;
        std::getline(stat, line);
        const auto close = line.rfind(')');
        if (close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'S')
            return true;
    }
    return false;
}

bool DunrikProcess::InputPipeFull() const
{
    // A reader may leave the oldest page part read, and no writer can fill that page again.
    constexpr int kPage = 4096;
    int unread = 0;
    const int capacity = input_ < 0 ? -1 : fcntl(input_, F_GETPIPE_SZ);
    return capacity > 0 && ioctl(input_, FIONREAD, &unread) == 0 && unread + kPage >= capacity;
}

bool DunrikProcess::ReadOutputOnce(int timeoutMs)
{
    if (output_fd_ < 0)
        return false;
    // Both pipes at once, so a dunrik that fills one is never left waiting on us.
    pollfd ready[2] = {{output_fd_, POLLIN, 0}, {errors_fd_, POLLIN, 0}};
    const nfds_t count = errors_fd_ >= 0 ? 2 : 1;
    if (poll(ready, count, timeoutMs) <= 0)
        return false;
    char buffer[65536];
    bool readSome = false;
    if (ready[0].revents != 0) {
        const ssize_t got = read(output_fd_, buffer, sizeof buffer);
        // Nothing: end of the pipe, or EIO once the terminal's slave side is gone.
        if (got > 0) {
            output_.append(buffer, static_cast<std::size_t>(got));
            readSome = true;
        }
    }
    if (count == 2 && ready[1].revents != 0) {
        const ssize_t got = read(errors_fd_, buffer, sizeof buffer);
        if (got > 0) {
            errors_.append(buffer, static_cast<std::size_t>(got));
            readSome = true;
        } else {
            // At its end for good: polled again, it would hide the other pipe's silence.
            close(errors_fd_);
            errors_fd_ = -1;
        }
    }
    return readSome;
}

// Searches everything collected so far, so text that arrived during an earlier wait counts at
// once.
bool DunrikProcess::WaitForOutput(const std::string& text, int timeoutMs)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (output_.find(text) == std::string::npos) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0)
            return false;
        if (!ReadOutputOnce(static_cast<int>(left.count())) && Clock::now() < deadline) {
            // After the end of output poll returns immediately, and without this pause the loop
            // would spin until the deadline.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    return true;
}

void DunrikProcess::CollectOutput(int timeoutMs)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (Clock::now() < deadline) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (!ReadOutputOnce(static_cast<int>(left.count())))
            break;
    }
}

int DunrikProcess::WaitForExit(int timeoutMs)
{
    // A reaped pid must not be waited for or killed again, since the system may give it to another
    // process.
    if (exited_)
        return status_;
    if (pid_ <= 0)
        return kTimedOut;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    int waitStatus = 0;
    for (;;) {
        const pid_t done = waitpid(pid_, &waitStatus, WNOHANG);
        if (done == pid_)
            break;
        if (Clock::now() >= deadline) {
            kill(pid_, SIGKILL);
            // Can wait without a limit because SIGKILL cannot be caught or ignored.
            waitpid(pid_, &waitStatus, 0);
            exited_ = true;
            status_ = kTimedOut;
            return status_;
        }
        // Paces the loop and also empties the pipe: with a full one dunrik would block in its
        // write and never exit, as with a stream of a million bytes.
        ReadOutputOnce(2);
    }
    exited_ = true;
    // What dunrik wrote just before it ended is still in the pipe or terminal.
    while (ReadOutputOnce(20)) {
    }
    status_ = StatusOf(waitStatus);
    return status_;
}

TRunResult RunDunrik(const std::vector<std::string>& arguments, int timeoutMs)
{
    DunrikProcess dunrik(arguments, TInput::inNull);
    TRunResult result;
    result.Status = dunrik.WaitForExit(timeoutMs);
    result.Output = dunrik.Output();
    result.Errors = dunrik.Errors();
    return result;
}
