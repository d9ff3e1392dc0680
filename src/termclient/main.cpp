// SPDX-License-Identifier: GPL-3.0-or-later
// dunrik: a minimal telnet client. Connects to port 23 (or the port given) of the named host,
// shows the printable part of what the host sends, refuses the host's option requests and sends
// what the user types.
#include <chrono>
#include <cstdio>
#include <cstring>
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

void Say(const std::string& line)
{
    std::fputs((line + "\n").c_str(), stdout);
    std::fflush(stdout);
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
    const char* usage = "Usage: dunrik <host name> [<port>]";
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        Say(usage);
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        Say("dunrik " GLIMMERLY_VERSION);
        return 0;
    }
    if (argc != 2 && argc != 3) {
        Say(usage);
        return 1;
    }
    const unsigned port = argc == 3 ? PortNumber(argv[2]) : kTelnetPort;
    if (port == 0) {
        Say(std::string("Bad port: ") + argv[2] + " (a number from 1 to 65535 or a service name)");
        return 1;
    }
    InstallSignalHandlers();
    const TConnection connection = ConnectToHost(argv[1], port);
    if (connection.Result == TConnectResult::crNoHost) {
        Say(std::string("Can't get host: ") + argv[1]);
        return 1;
    }
    if (connection.Result != TConnectResult::crConnected) {
        Say("Connect Error");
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
