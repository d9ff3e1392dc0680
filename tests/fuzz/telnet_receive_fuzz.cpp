// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz target for dunrik's receive state machine: any stream, cut anywhere, with refusals that
// sometimes go out only in part. Crashes on any disagreement, not only on memory faults.
//   CC=clang CXX=clang++ cmake -B build-fuzz -DGLIMMERLY_FUZZ=ON
//   cmake --build build-fuzz --target telnet_receive_fuzz
//   build-fuzz/tests/fuzz/telnet_receive_fuzz -max_total_time=60
#include <cstdint>
#include <cstdlib>
#include <string>

#include "termclient/telnet_receive.h"

namespace {

// Holds everything one run leaves behind, so that two runs over the same stream can be compared.
struct Result {
    std::string printed;
    std::string replies;
    TelnetReceiveState state;
};

// Feeds the stream in two pieces through one state, so whatever the first piece leaves unfinished
// carries over into the second. A cut of 0 or size makes one piece empty.
Result Handle(const unsigned char* data, std::size_t size, std::size_t cut, std::size_t perCall)
{
    Result result;
    // Acts like a socket that accepts at most perCall bytes and returns the count taken. The rest
    // reaches replies only if the receiver offers it again.
    const SendFunction reply = [&result, perCall](const unsigned char* bytes, std::size_t count) {
        const std::size_t taken = count < perCall ? count : perCall;
        result.replies.append(reinterpret_cast<const char*>(bytes), taken);
        return static_cast<ssize_t>(taken);
    };
    HandleReceived(result.state, data, static_cast<ssize_t>(cut), reply, result.printed);
    HandleReceived(result.state, data + cut, static_cast<ssize_t>(size - cut), reply, result.printed);
    return result;
}

bool Shown(unsigned char b) { return (b >= 32 && b <= 126) || b == 13 || b == 10 || b == 7 || b == 8; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    const std::size_t perCall = 1 + data[0] % 3;
    const unsigned char* stream = data + 1;
    const std::size_t length = size - 1;
    // The remainder by length + 1 allows a cut at either end. With a first byte of 7 and a length
    // of 4, the cut is 2 and perCall is also 2.
    const std::size_t cut = data[0] % (length + 1);

    // The reference run gets the stream in one piece and accepts a complete three-byte reply at a
    // time.
    const Result whole = Handle(stream, length, length, 3);
    const Result split = Handle(stream, length, cut, perCall);
    if (whole.printed != split.printed || whole.replies != split.replies)
        std::abort();
    // Equal output is not enough: a stream may end inside a command, and then the states must
    // agree as well.
    if (whole.state.SawIAC != split.state.SawIAC)
        std::abort();
    if (whole.state.PendingCommand != split.state.PendingCommand)
        std::abort();
    if (whole.state.InSubnegotiation != split.state.InSubnegotiation ||
        whole.state.SubnegotiationBytes != split.state.SubnegotiationBytes)
        std::abort();
    if (whole.state.SubnegotiationBytes > kSubnegotiationLimit)
        std::abort();
    if (whole.printed.size() > length || whole.replies.size() % 3 != 0)
        std::abort();
    for (const char c : whole.printed) {
        if (!Shown(static_cast<unsigned char>(c)))
            std::abort();
    }
    // The size check above guarantees whole groups of three, so i + 1 stays in range. Only
    // refusals may be sent; the option byte is not checked here.
    for (std::size_t i = 0; i < whole.replies.size(); i += 3) {
        const auto command = static_cast<unsigned char>(whole.replies[i + 1]);
        if (static_cast<unsigned char>(whole.replies[i]) != kIAC)
            std::abort();
        if (command != kWONT && command != kDONT)
            std::abort();
    }
    return 0;
}
