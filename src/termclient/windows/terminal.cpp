// SPDX-License-Identifier: GPL-3.0-or-later
// Raw mode for dunrik's console and its restoration on every exit path. Keys are read as the
// bytes a terminal would send (virtual-terminal input: cursor and function keys arrive as
// escape sequences), and the host's output is shown through virtual-terminal processing.
#include "termclient/terminal.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>
#include <atomic>
#include <cstdlib>
#include <string>

namespace {

DWORD savedInputMode = 0;
DWORD savedOutputMode = 0;
bool haveOutputMode = false;
std::atomic<bool> inRawMode{false};

HANDLE Input() { return GetStdHandle(STD_INPUT_HANDLE); }
HANDLE Output() { return GetStdHandle(STD_OUTPUT_HANDLE); }

// Ctrl+C and Ctrl+Break reach us only when the console is not raw (raw mode sends Ctrl+C to
// the host as byte 3); closing the console, logging off and shutting down always do. The next
// handler, in the end the default one, ends the program as it would have.
BOOL WINAPI RestoreOnControl(DWORD)
{
    RestoreTerminal();
    return FALSE;
}

void WriteAllTo(HANDLE handle, const char* bytes, std::size_t count)
{
    std::size_t written = 0;
    while (written < count) {
        DWORD n = 0;
        const auto want = static_cast<DWORD>(std::min<std::size_t>(count - written, 1u << 20));
        if (!WriteFile(handle, bytes + written, want, &n, nullptr) || n == 0)
            return;
        written += n;
    }
}

}  // namespace

bool EnterRawMode()
{
    if (!GetConsoleMode(Input(), &savedInputMode))
        return false;
    DWORD raw = savedInputMode;
    raw &= ~static_cast<DWORD>(ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT | ENABLE_PROCESSED_INPUT);
    raw |= ENABLE_VIRTUAL_TERMINAL_INPUT;
    inRawMode = true;
    if (!SetConsoleMode(Input(), raw)) {
        inRawMode = false;
        return false;
    }
    if (GetConsoleMode(Output(), &savedOutputMode)) {
        haveOutputMode = true;
        SetConsoleMode(Output(), savedOutputMode | ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
    }
    return true;
}

void RestoreTerminal()
{
    if (inRawMode) {
        SetConsoleMode(Input(), savedInputMode);
        if (haveOutputMode)
            SetConsoleMode(Output(), savedOutputMode);
    }
}

void InstallSignalHandlers() { SetConsoleCtrlHandler(RestoreOnControl, TRUE); }

// The console handle and a pipe alike: ReadFile gives the bytes as they come.
long ReadInput(unsigned char* bytes, std::size_t count)
{
    DWORD n = 0;
    const auto want = static_cast<DWORD>(std::min<std::size_t>(count, 1u << 20));
    if (!ReadFile(Input(), bytes, want, &n, nullptr))
        return GetLastError() == ERROR_BROKEN_PIPE ? 0 : -1;
    return static_cast<long>(n);
}

// The console handle is signalled while input events wait. Events that carry no bytes (a key
// released, the mouse, the focus) are dropped so that they do not pass for the rest of a key's
// sequence.
bool MoreInputWithin(int milliseconds)
{
    const ULONGLONG until = GetTickCount64() + static_cast<ULONGLONG>(milliseconds);
    for (;;) {
        const ULONGLONG now = GetTickCount64();
        const DWORD left = now >= until ? 0 : static_cast<DWORD>(until - now);
        if (WaitForSingleObject(Input(), left) != WAIT_OBJECT_0)
            return false;
        INPUT_RECORD record{};
        DWORD seen = 0;
        if (!PeekConsoleInputW(Input(), &record, 1, &seen) || seen == 0)
            return false;
        if (record.EventType == KEY_EVENT && record.Event.KeyEvent.bKeyDown &&
            record.Event.KeyEvent.uChar.UnicodeChar != 0)
            return true;
        ReadConsoleInputW(Input(), &record, 1, &seen);
    }
}

void WriteOutput(const std::string& bytes) { WriteAllTo(Output(), bytes.data(), bytes.size()); }

void ExitProgram(int status)
{
    RestoreTerminal();
    std::_Exit(status);
}

void ExitProgramSaying(int status, const char* why)
{
    RestoreTerminal();
    // On a line of its own: the host's output may have stopped mid-line.
    const std::string line = std::string("\n") + why + "\n";
    WriteAllTo(GetStdHandle(STD_ERROR_HANDLE), line.data(), line.size());
    std::_Exit(status);
}
