// SPDX-License-Identifier: GPL-3.0-or-later
// Raw mode for dunrik's terminal and its restoration on every exit path.
#include "termclient/terminal.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>
#include <string>

namespace {

termios savedSettings{};
volatile std::sig_atomic_t inRawMode = 0;

void RestoreAndRaise(int signalNumber)
{
    RestoreTerminal();
    // SA_RESETHAND has put the default action back; SA_NODEFER lets it fire here.
    raise(signalNumber);
}

}  // namespace

bool EnterRawMode()
{
    if (isatty(STDIN_FILENO) == 0 || tcgetattr(STDIN_FILENO, &savedSettings) != 0)
        return false;
    termios raw = savedSettings;
    // Every key goes to the host as typed: Enter stays 13, Ctrl+C stays 3, Ctrl+S and Ctrl+Q are
    // no flow control. Output processing is left alone, so the host's lines look as they should.
    raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
    raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    inRawMode = 1;
    if (tcsetattr(STDIN_FILENO, TCSANOW, &raw) != 0) {
        inRawMode = 0;
        return false;
    }
    return true;
}

void RestoreTerminal()
{
    if (inRawMode != 0)
        tcsetattr(STDIN_FILENO, TCSANOW, &savedSettings);
}

void InstallSignalHandlers()
{
    std::signal(SIGPIPE, SIG_IGN);
    struct sigaction action {};
    action.sa_handler = RestoreAndRaise;
    action.sa_flags = static_cast<int>(SA_RESETHAND | SA_NODEFER);
    sigemptyset(&action.sa_mask);
    const int ending[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT};
    for (const int signalNumber : ending)
        sigaction(signalNumber, &action, nullptr);
}

long ReadInput(unsigned char* bytes, std::size_t count)
{
    ssize_t result = 0;
    do {
        result = read(STDIN_FILENO, bytes, count);
    } while (result < 0 && errno == EINTR);
    return static_cast<long>(result);
}

bool MoreInputWithin(int milliseconds)
{
    pollfd input{STDIN_FILENO, POLLIN, 0};
    int ready = 0;
    do {
        ready = poll(&input, 1, milliseconds);
    } while (ready < 0 && errno == EINTR);
    return ready > 0;
}

void WriteOutput(const std::string& bytes)
{
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t result = write(STDOUT_FILENO, bytes.data() + written, bytes.size() - written);
        if (result < 0 && errno == EINTR)
            continue;
        // Nowhere to show the host's output is no reason to drop the connection.
        if (result <= 0)
            return;
        written += static_cast<std::size_t>(result);
    }
}

void ExitProgram(int status)
{
    RestoreTerminal();
    _exit(status);
}

void ExitProgramSaying(int status, const char* why)
{
    RestoreTerminal();
    // On a line of its own: the host's output may have stopped mid-line.
    const std::string line = std::string("\n") + why + "\n";
    // Standard error is the last place to tell; a failure to write there has nowhere to go.
    [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, line.data(), line.size());
    _exit(status);
}
