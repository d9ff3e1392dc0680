// SPDX-License-Identifier: GPL-3.0-or-later
// dunrik: a minimal telnet client. Connects to port 23 (or the port given) of the named host,
// shows the printable part of what the host sends, refuses the host's option requests and sends
// what the user types.
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "termclient/connection.h"
#include "termclient/keyboard.h"
#include "termclient/send_queue.h"
#include "termclient/telnet_receive.h"
#include "termclient/terminal.h"

namespace {

constexpr std::size_t kReceiveBufferSize = 65536;

// How long refusals still waiting when the host closes may take to go out: a host that closed
// without reading them gets no more.
constexpr std::chrono::milliseconds kClosingFlushTime{500};

constexpr const char* kUsage = "Usage: dunrik <host name> [<port>]";

constexpr const char* kHelp = "Usage: dunrik <host name> [<port>]\n"
                              "A minimal telnet client: connects to TCP port 23 of the host, or to the port\n"
                              "given (a number from 1 to 65535 or a TCP service name such as telnet), shows\n"
                              "the printable part of what the host sends, refuses the options the host asks\n"
                              "for, and sends each key typed.\n"
                              "\n"
                              "Options:\n"
                              "  -h, --help     print this help and exit\n"
                              "      --version  print the version and exit\n"
                              "  --             what follows is the host name and port, even when it starts\n"
                              "                 with \"-\"\n"
                              "\n"
                              "Keys (on a terminal, which dunrik puts into raw mode while it runs):\n"
                              "  Escape         ends dunrik at once\n"
                              "  any other key  goes to the host as typed: Enter is 13, Ctrl+C is 3, cursor\n"
                              "                 and function keys send their escape sequences\n"
                              "When standard input is not a terminal, its bytes are sent as they come, Escape\n"
                              "included, and its end stops only the sending.\n"
                              "\n"
                              "Exit status:\n"
                              "  0    Escape typed, or the connection ended (the host closed it, or a receive\n"
                              "       failed)\n"
                              "  1    a usage error, a bad port, a host name that cannot be resolved, or a\n"
                              "       connection given up because the host stopped reading\n"
                              "  255  no address of the host accepted a connection (\"Connect Error\")\n";

// The session's own output is the host's text on standard output; everything dunrik says
// about itself goes to standard error, where a script's redirection of the session leaves it
// in sight.
void Complain(const std::string& line)
{
    std::fputs((line + "\n").c_str(), stderr);
    std::fflush(stderr);
}

int UsageFailure()
{
    Complain(kUsage);
    Complain("Try 'dunrik --help' for more information.");
    return 1;
}

struct TCommandLine {
    enum TAction { caConnect, caHelp, caVersion, caUsage } Action = caConnect;
    std::vector<std::string> Operands;  // caConnect: the host name, then the port if given
};

// --help and --version win wherever they stand before "--"; any other argument that starts
// with "-" before it is an option dunrik does not know (no host name starts with one).
TCommandLine ReadCommandLine(int argc, char** argv)
{
    TCommandLine line;
    bool optionsEnded = false;
    bool unknownOption = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
            line.Operands.push_back(arg);
        } else if (arg == "--") {
            optionsEnded = true;
        } else if (arg == "--help" || arg == "-h") {
            return {TCommandLine::caHelp, {}};
        } else if (arg == "--version") {
            return {TCommandLine::caVersion, {}};
        } else {
            unknownOption = true;
        }
    }
    if (unknownOption || line.Operands.empty() || line.Operands.size() > 2)
        line.Action = TCommandLine::caUsage;
    return line;
}

// The reply to the host's requests: queued, never waited for. A host that leaves the refusals
// unread past the queue's limit has stopped reading for good; a broken connection drops the rest
// of the block, as a refusal that could not go out whole always has.
ssize_t QueueReply(TSendQueue& queue, const unsigned char* bytes, std::size_t count)
{
    switch (queue.Add(bytes, count)) {
    case TQueueResult::qrQueued:
        return static_cast<ssize_t>(count);
    case TQueueResult::qrFull:
        GiveUpConnection();
    case TQueueResult::qrClosed:
        break;
    }
    return -1;
}

[[noreturn]] void ReceiveUntilClosed(int socket, TSendQueue& queue)
{
    std::vector<unsigned char> block(kReceiveBufferSize);
    std::string printed;
    printed.reserve(kReceiveBufferSize);
    TelnetReceiveState state;
    const SendFunction reply = [&queue](const unsigned char* bytes, std::size_t count) {
        return QueueReply(queue, bytes, count);
    };
    for (;;) {
        const ssize_t got = ReceiveSome(socket, block.data(), block.size());
        if (got <= 0)
            break;
        printed.clear();
        HandleReceived(state, block.data(), got, reply, printed);
        // One write per block: the host's output appears at once, without a write per byte.
        WriteOutput(printed);
    }
    queue.WaitUntilSent(kClosingFlushTime);
    ExitProgram(0);
}

}  // namespace

int main(int argc, char** argv)
{
    const TCommandLine line = ReadCommandLine(argc, argv);
    switch (line.Action) {
    case TCommandLine::caHelp:
        std::fputs(kHelp, stdout);
        return 0;
    case TCommandLine::caVersion:
        std::fputs("dunrik " GLIMMERLY_VERSION "\n", stdout);
        return 0;
    case TCommandLine::caUsage:
        return UsageFailure();
    case TCommandLine::caConnect:
        break;
    }
    const std::string& hostName = line.Operands[0];
    const unsigned port = line.Operands.size() == 2 ? PortNumber(line.Operands[1].c_str()) : kTelnetPort;
    if (port == 0) {
        Complain("Bad port: " + line.Operands[1] + " (a number from 1 to 65535 or a service name)");
        return 1;
    }
    InstallSignalHandlers();
    const TConnection connection = ConnectToHost(hostName.c_str(), port);
    if (connection.Result == TConnectResult::crNoHost) {
        Complain("Can't get host: " + hostName);
        return 1;
    }
    if (connection.Result != TConnectResult::crConnected) {
        Complain("Connect Error");
        return 255;
    }
    const bool fromTerminal = EnterRawMode();
    // Lives as long as the process: no way out of here returns from main.
    static TSendQueue queue;
    const int socket = connection.Socket;
    std::thread([socket] {
        queue.SendUntilBroken(
            [socket](const unsigned char* bytes, std::size_t count) { return SendSome(socket, bytes, count); });
    }).detach();
    std::thread(KeyboardThread, std::ref(queue), fromTerminal).detach();
    ReceiveUntilClosed(socket, queue);
}
