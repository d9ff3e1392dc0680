// SPDX-License-Identifier: GPL-3.0-or-later
// Runs the built dunrik for a test: its standard input from a pipe the test holds, /dev/null
// or a pseudo-terminal; its output collected (standard output and standard error apart, but
// on a terminal, which shows both); every wait bounded, a hung dunrik killed.
#pragma once

#include <sys/types.h>
#include <string>
#include <vector>

enum class TInput { inNull, inPipe, inTerminal };

inline constexpr int kTimedOut = -1000;

class DunrikProcess {
public:
    DunrikProcess(const std::vector<std::string>& arguments, TInput input);
    ~DunrikProcess();
    DunrikProcess(const DunrikProcess&) = delete;
    DunrikProcess& operator=(const DunrikProcess&) = delete;

    bool Started() const { return pid_ > 0; }
    pid_t Pid() const { return pid_; }
    bool WriteInput(const std::string& bytes);
    void CloseInput();
    // The pseudo-terminal's master side (inTerminal only).
    int Terminal() const { return terminal_; }
    // Waits until every thread of dunrik is stopped (after SIGSTOP).
    bool WaitUntilStopped(int timeoutMs);
    // Waits until dunrik's terminal holds count typed bytes it has not read yet (inTerminal only).
    bool WaitForUnreadKeys(std::size_t count, int timeoutMs);
    // Waits until dunrik has put its terminal into raw mode (echo off).
    bool WaitForRawMode(int timeoutMs);
    // Waits until dunrik runs exactly count threads (a thread that ended is gone from the count).
    bool WaitForThreadCount(std::size_t count, int timeoutMs);
    // Whether a thread of dunrik sleeps in a send right now: its socket's send buffer is full.
    bool SendIsBlocked() const;
    // Whether dunrik's input pipe is full, but for less than a page: dunrik has stopped reading
    // it (inPipe only).
    bool InputPipeFull() const;
    // Reads output until it contains text, or the time is up; returns whether it appeared.
    bool WaitForOutput(const std::string& text, int timeoutMs);
    // Reads whatever output comes within timeoutMs.
    void CollectOutput(int timeoutMs);
    // The exit status, 128 + the signal for a killed dunrik, or kTimedOut (then it is killed).
    // Once dunrik has been reaped, the same answer again.
    int WaitForExit(int timeoutMs);
    // Standard output; on a terminal, all that it showed.
    const std::string& Output() const { return output_; }
    // Standard error, apart from standard output unless on a terminal.
    const std::string& Errors() const { return errors_; }

private:
    bool ReadOutputOnce(int timeoutMs);

    pid_t pid_ = -1;
    int input_ = -1;      // the write end of dunrik's stdin pipe
    int output_fd_ = -1;  // dunrik's stdout (and stderr: the master side on a terminal)
    int errors_fd_ = -1;  // dunrik's stderr when not on a terminal; -1 once at its end
    int terminal_ = -1;
    std::string output_;
    std::string errors_;
    bool exited_ = false;
    int status_ = kTimedOut;
};

// Runs dunrik with stdin from /dev/null to its end.
struct TRunResult {
    int Status = kTimedOut;
    std::string Output;
    std::string Errors;
};
TRunResult RunDunrik(const std::vector<std::string>& arguments, int timeoutMs = 5000);
