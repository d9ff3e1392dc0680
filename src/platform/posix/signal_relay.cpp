// SPDX-License-Identifier: GPL-3.0-or-later
// The self-pipe behind SignalRelay: the handler only writes one byte, which
// is all a signal handler may safely do; the rest happens in the event loop.
#include "platform/signal_relay.h"

#include <array>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

#include "platform/io_error.h"

namespace glimmerly {
namespace {

constexpr std::array<int, 3> kRelayed{SIGTERM, SIGINT, SIGHUP};

volatile std::sig_atomic_t writeEnd = -1;
std::array<struct sigaction, kRelayed.size()> previous{};

void relay(int signal)
{
    const int saved = errno;
    const auto byte = static_cast<unsigned char>(signal);
    // A full pipe already holds a signal the loop has yet to see.
    [[maybe_unused]] const ssize_t written = ::write(writeEnd, &byte, 1);
    errno = saved;
}

}  // namespace

SignalRelay::SignalRelay()
{
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0)
        throw IoError::fromErrno(errno, {});
    readEnd_ = ends[0];
    writeEnd = ends[1];
    struct sigaction action {};
    action.sa_handler = relay;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < kRelayed.size(); ++i)
        ::sigaction(kRelayed[i], &action, &previous[i]);
}

SignalRelay::~SignalRelay()
{
    for (std::size_t i = 0; i < kRelayed.size(); ++i)
        ::sigaction(kRelayed[i], &previous[i], nullptr);
    ::close(writeEnd);
    writeEnd = -1;
    ::close(readEnd_);
}

int SignalRelay::takeSignal()
{
    unsigned char byte = 0;
    return ::read(readEnd_, &byte, 1) == 1 ? byte : 0;
}

void SignalRelay::EndWith(int signal)
{
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    ::sigaction(signal, &action, nullptr);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, signal);
    ::sigprocmask(SIG_UNBLOCK, &set, nullptr);
    ::raise(signal);
    // Only reached if the signal's default action let the program live on.
    ::_exit(128 + signal);
}

}  // namespace glimmerly
