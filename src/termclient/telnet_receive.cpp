// The receive state machine of dunrik: printing, dropping and refusing, byte by byte.
#include "termclient/telnet_receive.h"

namespace {

bool IsShown(unsigned char b) {
  return (b >= 32 && b <= 126) || b == 13 || b == 10 || b == 7 || b == 8;
}

// The host asked us to do something (DO) we never do, or offered to do something (WILL) we do
// not want: refuse it. Echo and suppress-go-ahead offers stay unanswered so the host keeps
// echoing what the user types; DO suppress-go-ahead is taken silently.
unsigned char RefusalFor(unsigned char command, unsigned char option) {
  if (command == kDO && option != kOptionSuppressGoAhead) return kWONT;
  if (command == kWILL && option != kOptionEcho && option != kOptionSuppressGoAhead) return kDONT;
  return 0;
}

}  // namespace

ssize_t SendAll(const SendFunction& sendSome, const unsigned char* bytes, std::size_t count) {
  std::size_t sent = 0;
  while (sent < count) {
    const ssize_t result = sendSome(bytes + sent, count - sent);
    if (result <= 0) return result;
    sent += static_cast<std::size_t>(result);
  }
  return static_cast<ssize_t>(count);
}

void HandleReceived(TelnetReceiveState& state, const unsigned char* block, ssize_t length,
                    const SendFunction& reply, std::string& printed) {
  if (length <= 0) return;
  const auto count = static_cast<std::size_t>(length);
  for (std::size_t i = 0; i < count; ++i) {
    const unsigned char b = block[i];
    if (state.PendingCommand != 0) {
      const unsigned char refusal = RefusalFor(state.PendingCommand, b);
      if (refusal != 0) {
        const unsigned char answer[3] = {kIAC, refusal, b};
        // A refusal that cannot go out whole leaves the connection in an unknown state: the
        // rest of this block is dropped and the command stays pending.
        if (SendAll(reply, answer, sizeof answer) != static_cast<ssize_t>(sizeof answer)) return;
      }
      state.PendingCommand = 0;
    } else if (state.SawIAC != 0) {
      if (b == kWILL || b == kWONT || b == kDO || b == kDONT) state.PendingCommand = b;
      state.SawIAC = 0;
    } else if (b == kIAC) {
      state.SawIAC = kIAC;
    } else if (IsShown(b)) {
      printed.push_back(static_cast<char>(b));
    }
  }
}
