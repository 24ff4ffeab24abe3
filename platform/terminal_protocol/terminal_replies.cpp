#include "platform/terminal_protocol/terminal_replies.h"

#include <string.h>

namespace TerminalReplies {
namespace {

constexpr uint8_t kEsc = 0x1B;
constexpr uint32_t kParameterCap = 65535;

enum Kind : uint8_t { kNotAnAnswer, kIncomplete, kKittyFlags, kPrimary, kSecondary };

struct Answer {
  Kind kind;
  size_t length;
  uint32_t first;  // the first two parameters
  uint32_t second;
};

// The answer that starts at `bytes`, if one does: ESC [ ? digits u, ESC [ ? params c or
// ESC [ > params c, the parameters being digits and semicolons.
Answer AnswerAt(const uint8_t* bytes, size_t length) {
  Answer answer{kIncomplete, 0, 0, 0};
  const uint8_t introducer[] = {kEsc, '['};
  for (size_t i = 0; i < 2; ++i) {
    if (i == length) return answer;
    if (bytes[i] != introducer[i]) return Answer{kNotAnAnswer, 0, 0, 0};
  }
  if (length == 2) return answer;
  const uint8_t marker = bytes[2];
  if (marker != '?' && marker != '>') return Answer{kNotAnAnswer, 0, 0, 0};
  size_t parameter = 0;
  for (size_t i = 3; i < length; ++i) {
    const uint8_t byte = bytes[i];
    if (byte >= '0' && byte <= '9') {
      uint32_t& value = parameter == 0 ? answer.first : answer.second;
      if (parameter < 2) value = value * 10 + (byte - '0');
      if (value > kParameterCap) value = kParameterCap;
    } else if (byte == ';') {
      ++parameter;
    } else if (byte == 'u' && marker == '?' && parameter == 0) {
      return Answer{kKittyFlags, i + 1, answer.first, 0};
    } else if (byte == 'c') {
      return Answer{marker == '?' ? kPrimary : kSecondary, i + 1, answer.first, answer.second};
    } else {
      return Answer{kNotAnAnswer, 0, 0, 0};
    }
  }
  return answer;
}

void Record(const Answer& answer, Replies& replies) {
  switch (answer.kind) {
    case kKittyFlags:
      replies.kitty_flags_seen = true;
      replies.kitty_flags = answer.first;
      break;
    case kPrimary:
      replies.primary_seen = true;
      break;
    case kSecondary:
      replies.secondary_seen = true;
      replies.terminal_type = answer.first;
      replies.terminal_version = answer.second;
      break;
    case kNotAnAnswer:
    case kIncomplete:
      break;
  }
}

}  // namespace

void Extract(uint8_t* bytes, size_t& length, Replies& replies) {
  size_t at = 0;
  while (at < length) {
    if (bytes[at] != kEsc) {
      ++at;
      continue;
    }
    const Answer answer = AnswerAt(bytes + at, length - at);
    if (answer.kind == kNotAnAnswer || answer.kind == kIncomplete) {
      ++at;
      continue;
    }
    Record(answer, replies);
    memmove(bytes + at, bytes + at + answer.length, length - at - answer.length);
    length -= answer.length;
  }
}

}  // namespace TerminalReplies
