// The one exchange with the terminal at start-up: what it can do, asked of the terminal
// itself (the questions are TerminalReplies::kQuestions), in a wait with a firm bound.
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

// Asks every question in one write and reads until the primary attributes are answered
// (every terminal of the VT100 family answers them, and after the questions asked before
// them), kLongestWaitMs pass, the break is requested or the input ends. Answers that come
// later are for KeyStream::AwaitReplies. Pre: raw input (TerminalControl::EnterRawInput).
void Ask(Result& result);

}  // namespace StartUpQuery
