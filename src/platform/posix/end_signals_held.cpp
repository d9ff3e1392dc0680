// SPDX-License-Identifier: GPL-3.0-or-later
// EndSignalsHeld: blocked in this thread (and so in every child spawned from
// it) and caught by a handler that only notes them, for a signal that lands
// on another thread; at the end the old handlers return and what was noted
// or is pending is delivered to them.
#include "platform/end_signals_held.h"

#include <array>
#include <csignal>
#include <pthread.h>

namespace glimmerly {
namespace {

constexpr std::array<int, 3> kHeld{SIGTERM, SIGINT, SIGHUP};
volatile std::sig_atomic_t noted[kHeld.size()];
std::array<struct sigaction, kHeld.size()> previous{};
sigset_t previousMask;
int depth = 0;  // only the outermost of nested holds installs and puts back

extern "C" void NoteSignal(int signal)
{
    for (std::size_t i = 0; i < kHeld.size(); ++i)
        if (kHeld[i] == signal)
            noted[i] = 1;
}

}  // namespace

EndSignalsHeld::EndSignalsHeld()
{
    if (depth++ > 0)
        return;
    sigset_t held;
    sigemptyset(&held);
    for (const int s : kHeld)
        sigaddset(&held, s);
    ::pthread_sigmask(SIG_BLOCK, &held, &previousMask);
    for (std::size_t i = 0; i < kHeld.size(); ++i) {
        noted[i] = 0;
        struct sigaction action {};
        action.sa_handler = NoteSignal;
        sigemptyset(&action.sa_mask);
        ::sigaction(kHeld[i], &action, &previous[i]);
        if (previous[i].sa_handler == SIG_IGN)  // an ignored signal stays ignored
            ::sigaction(kHeld[i], &previous[i], nullptr);
    }
}

EndSignalsHeld::~EndSignalsHeld()
{
    if (--depth > 0)
        return;
    for (std::size_t i = 0; i < kHeld.size(); ++i) {
        ::sigaction(kHeld[i], &previous[i], nullptr);
        if (noted[i] != 0)
            ::raise(kHeld[i]);  // pending until the mask below lets it through
    }
    ::pthread_sigmask(SIG_SETMASK, &previousMask, nullptr);
}

}  // namespace glimmerly
