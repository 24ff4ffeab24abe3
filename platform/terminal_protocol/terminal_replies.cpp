/*
 * Picks cursor reports and the primary answer out of terminal input and closes the gaps they
 * leave. Extract tries TakeAnswer at each ESC; AnswerAt parses without touching the state, and
 * Awaited decides whether that kind is still expected before it is recorded. The primary answer
 * ends the exchange, so nothing is taken after it. AlternateScreenOf judges the recorded positions
 * and stays undecided until all of them are in.
 */
#include "platform/terminal_protocol/terminal_replies.h"

#include <string.h>

namespace TerminalReplies {
namespace {

constexpr uint8_t kEsc = 0x1B;
constexpr uint32_t kParameterCap = 65535;

struct Answer {
  Kind kind;
  size_t length;
  uint32_t first;  // the first two parameters
  uint32_t second;
};

constexpr Answer kNoAnswer{kNotAnAnswer, 0, 0, 0};

// The answer that starts at `bytes`, if one does: ESC [ row ; column R, or ESC [ ? params c,
// the parameters being digits and semicolons.
Answer AnswerAt(const uint8_t* bytes, size_t length) {
  Answer answer{kIncomplete, 0, 0, 0};
  const uint8_t introducer[] = {kEsc, '['};
  for (size_t i = 0; i < 2; ++i) {
    if (i == length) return answer;
    if (bytes[i] != introducer[i]) return kNoAnswer;
  }
  if (length == 2) return answer;
  const bool private_marker = bytes[2] == '?';
  size_t parameter = 0;
  bool digits[2] = {false, false};  // the first two parameters are not empty
  for (size_t i = private_marker ? 3 : 2; i < length; ++i) {
    const uint8_t byte = bytes[i];
    if (byte >= '0' && byte <= '9') {
      uint32_t& value = parameter == 0 ? answer.first : answer.second;
      if (parameter < 2) value = value * 10 + (byte - '0');
      // Capping after every digit keeps the next multiplication within 32 bits and makes Narrow
      // lossless: 70000 becomes 65535.
      if (value > kParameterCap) value = kParameterCap;
      if (parameter < 2) digits[parameter] = true;
    } else if (byte == ';') {
      ++parameter;
    } else if (byte == 'R' && !private_marker && parameter == 1 && digits[0] && digits[1]) {
      return Answer{kCursorReport, i + 1, answer.first, answer.second};
    } else if (byte == 'c' && private_marker) {
      return Answer{kPrimary, i + 1, answer.first, answer.second};
    } else {
      return kNoAnswer;
    }
  }
  return answer;
}

bool Awaited(Kind kind, const Replies& replies) {
  if (replies.primary_seen) return false;
  // Also bounds the index at which TakeAnswer stores the next position.
  if (kind == kCursorReport) return replies.cursor_reports < kCursorReportCount;
  return kind == kPrimary;
}

uint16_t Narrow(uint32_t value) { return static_cast<uint16_t>(value); }

}  // namespace

size_t TakeAnswer(const uint8_t* bytes, size_t length, Replies& replies) {
  const Answer answer = AnswerAt(bytes, length);
  // Length 0 covers incomplete and foreign bytes alike; both stay in the buffer.
  if (answer.length == 0 || !Awaited(answer.kind, replies)) return 0;
  if (answer.kind == kCursorReport) {
    replies.cursor[replies.cursor_reports] = Position{Narrow(answer.first), Narrow(answer.second)};
    ++replies.cursor_reports;
  } else {
    replies.primary_seen = true;
  }
  return answer.length;
}

void Extract(uint8_t* bytes, size_t& length, Replies& replies) {
  size_t at = 0;
  while (at < length) {
    const size_t taken = bytes[at] == kEsc ? TakeAnswer(bytes + at, length - at, replies) : 0;
    if (taken == 0) {
      ++at;
      continue;
    }
    // `at` stays put, because the byte moved here may start another answer.
    memmove(bytes + at, bytes + at + taken, length - at - taken);
    length -= taken;
  }
}

AlternateScreen AlternateScreenOf(const Replies& replies) {
  if (replies.cursor_reports < kCursorReportCount) return kAlternateUnknown;
  const Position& first = replies.cursor[0];
  for (const Position& report : replies.cursor) {
    // One differing position is enough to decide against it.
    if (report.row != first.row || report.column != first.column) return kAlternateIgnored;
  }
  return kAlternateWorks;
}

}  // namespace TerminalReplies
