// The reply reader on arbitrary bytes: what the terminal sends while the start-up answers
// are awaited, some of them already come.
//
// Input: a flags byte (bit 0 UTF-8; bits 1-3 how many answers have come: the cursor
// reports, the kitty flags, the cursor style, in the order asked), a split byte, then the
// bytes.
//
// Invariants: no crash or undefined behaviour; what is left is the bytes less the answers,
// in their order; no answer is taken that is not awaited, nor more than were asked; the same
// answers and the same bytes left when the bytes come in two reads (as the start-up reads
// them: the second appended to what the first left); and where the reader takes an answer in
// a control string, the key decoder reads the same bytes as one string of the same length,
// which is no key: the two agree on where a string ends, an embedded ESC included; bytes
// that begin an answer are none yet; the rest of an answer after its start (split where
// the split byte says, the start kept apart) is the answer's rest; the alternate screen
// is known once both cursor reports have come.
#include <stddef.h>
#include <stdint.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/shared/terminal_protocol/key_decoder.h"
#include "platform/shared/terminal_protocol/terminal_replies.h"

namespace {

[[noreturn]] void Fail(const char* what, const std::string& bytes) {
  std::fprintf(stderr, "terminal replies: %s (%zu bytes)\n", what, bytes.size());
  std::abort();
}

// What the earlier answers leave in `replies`: the first `come` of them, as asked.
TerminalReplies::Replies SoFar(bool utf8, unsigned come) {
  TerminalReplies::Replies replies{};
  replies.utf8 = utf8;
  replies.cursor_reports = static_cast<uint8_t>(come < 2 ? come : 2);
  replies.kitty_flags_seen = come > 2;
  replies.cursor_style_seen = come > 3;
  replies.direct_colour_seen = come > 4;
  replies.secondary_seen = come > 5;
  return replies;
}

std::string Extracted(std::string bytes, TerminalReplies::Replies& replies) {
  size_t length = bytes.size();
  TerminalReplies::Extract(reinterpret_cast<uint8_t*>(bytes.data()), length, replies);
  bytes.resize(length);
  return bytes;
}

// Whether `left` is `bytes` with some of them taken out, the rest in order.
bool IsSubsequence(const std::string& left, const std::string& bytes) {
  size_t at = 0;
  for (const char byte : bytes) {
    if (at < left.size() && left[at] == byte) ++at;
  }
  return at == left.size();
}

bool SameReplies(const TerminalReplies::Replies& a, const TerminalReplies::Replies& b) {
  bool same = a.cursor_reports == b.cursor_reports && a.kitty_flags_seen == b.kitty_flags_seen &&
              a.kitty_flags == b.kitty_flags && a.cursor_style_seen == b.cursor_style_seen &&
              a.cursor_style_known == b.cursor_style_known && a.cursor_style == b.cursor_style &&
              a.direct_colour_seen == b.direct_colour_seen && a.direct_colour == b.direct_colour &&
              a.secondary_seen == b.secondary_seen && a.terminal_type == b.terminal_type &&
              a.primary_seen == b.primary_seen;
  for (size_t i = 0; i < a.cursor_reports && same; ++i) {
    same = a.cursor[i].row == b.cursor[i].row && a.cursor[i].column == b.cursor[i].column;
  }
  return same;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const bool utf8 = (data[0] & 1) != 0;
  const unsigned come = (data[0] >> 1) & 7;
  const std::string bytes(reinterpret_cast<const char*>(data + 2), size - 2);

  const TerminalReplies::Replies before = SoFar(utf8, come);
  TerminalReplies::Replies whole = before;
  const std::string left = Extracted(bytes, whole);
  if (!IsSubsequence(left, bytes)) Fail("the bytes left are not the bytes less the answers", bytes);
  if (whole.cursor_reports > TerminalReplies::kCursorReportCount) Fail("too many reports", bytes);
  if (before.kitty_flags_seen && whole.kitty_flags != 0) Fail("an answer not awaited", bytes);
  if (left.size() == bytes.size() && !SameReplies(whole, before))
    Fail("an answer of no bytes", bytes);

  const size_t split = bytes.empty() ? 0 : data[1] % (bytes.size() + 1);
  TerminalReplies::Replies in_two = before;
  const std::string first_left = Extracted(bytes.substr(0, split), in_two);
  const std::string second_left = Extracted(first_left + bytes.substr(split), in_two);
  if (second_left != left || !SameReplies(in_two, whole)) Fail("other answers in two reads", bytes);

  if ((TerminalReplies::AlternateScreenOf(whole) == TerminalReplies::kAlternateUnknown) !=
      (whole.cursor_reports < TerminalReplies::kCursorReportCount)) {
    Fail("the alternate screen told before the reports", bytes);
  }
  if (TerminalReplies::IsGnuScreen(whole) && !whole.secondary_seen)
    Fail("GNU screen unsaid", bytes);

  // A control-string answer at the start: the decoder's string ends where the answer does.
  const auto* start = reinterpret_cast<const uint8_t*>(bytes.data());
  TerminalReplies::Replies probe = before;
  const size_t taken = TerminalReplies::TakeAnswer(start, bytes.size(), probe);
  if (TerminalReplies::BeginsAnswer(start, bytes.size(), before) && taken != 0) {
    Fail("the start of an answer taken as one", bytes);
  }
  const size_t head = split < TerminalReplies::kLongestAnswerHead ? split : 0;
  TerminalReplies::Replies tail_replies = before;
  const size_t tail =
      TerminalReplies::TakeAnswerTail(start, head, start + head, bytes.size() - head, tail_replies);
  if (tail > 0 && taken != head + tail) Fail("the rest of another answer", bytes);
  if (taken > 0 && bytes.size() >= 2 && bytes[0] == '\x1b' && bytes[1] == 'P') {
    const KeyDecoder::Decoded decoded =
        KeyDecoder::Decode(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), utf8);
    if (decoded.outcome != KeyDecoder::kNothing || decoded.consumed != taken) {
      Fail("the decoder ends the string elsewhere", bytes);
    }
  }
  return 0;
}
