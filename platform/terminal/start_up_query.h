// The one exchange with the terminal at start-up: what it can do, asked of the terminal
// itself (the questions are TerminalReplies::kQuestions), in a wait with a firm bound.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "platform/shared/terminal_protocol/terminal_replies.h"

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
  int64_t asked_at_us;  // when the questions went out, on the monotonic clock
  bool asked;           // the questions went out: Await has something to wait for
};

// Asks every question in one write; the terminal answers while the program goes on.
// Pre: raw input (TerminalControl::EnterRawInput), and nothing reads the input until Await.
void Send(Result& result);
// Reads until the primary attributes are answered (every terminal of the VT100 family
// answers them, and after the questions asked before them), kLongestWaitMs pass since Send
// (what came meanwhile is read in any case), the break is requested or the input ends.
// Answers that come later are for KeyStream::AwaitReplies.
void Await(Result& result);
// Send, then Await.
void Ask(Result& result);

}  // namespace StartUpQuery
