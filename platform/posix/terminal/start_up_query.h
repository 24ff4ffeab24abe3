// The one exchange with the terminal at start-up: what it can do, asked of the terminal
// itself, in a wait with a firm bound.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "platform/terminal_protocol/terminal_replies.h"

namespace StartUpQuery {

// However little the terminal answers, the exchange never takes longer.
constexpr int kLongestWaitMs = 100;
constexpr size_t kTypedCapacity = 256;

struct Result {
  TerminalReplies::Replies replies;
  // What came that was no answer: keys typed before or during the exchange, in order.
  uint8_t typed[kTypedCapacity];
  size_t typed_length;
  uint32_t waited_ms;
};

// Asks for the kitty keyboard flags (CSI ? u) and the primary device attributes (CSI c), and
// reads until the attributes come (every terminal of the VT100 family answers them, and
// after the questions asked before them), kLongestWaitMs pass, or the break is requested.
// An answer that comes later is left to the key decoder, which takes it for no key.
// Pre: the terminal is in the program mode (raw input).
void Ask(Result& result);

}  // namespace StartUpQuery
