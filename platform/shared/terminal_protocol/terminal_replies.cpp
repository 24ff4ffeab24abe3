#include "platform/shared/terminal_protocol/terminal_replies.h"

#include <string.h>

namespace TerminalReplies {
namespace {

constexpr uint8_t kEsc = 0x1B;
constexpr uint32_t kParameterCap = 65535;
// The C1 controls of an answer in 8-bit form: alone in an 8-bit locale, after C2 in UTF-8.
constexpr uint8_t kDcs8 = 0x90;
constexpr uint8_t kOsc8 = 0x9D;
constexpr uint8_t kBel = 0x07;
constexpr uint8_t kCsi8 = 0x9B;
constexpr uint8_t kSt8 = 0x9C;
constexpr uint8_t kUtf8C1Lead = 0xC2;

struct Answer {
  Kind kind;
  size_t length;
  uint32_t first;  // the first two parameters
  uint32_t second;
};

constexpr Answer kNoAnswer{kNotAnAnswer, 0, 0, 0};

constexpr uint32_t kGnuScreenType = 83;

// The control-string answers: DCS Ps $ r body ST to DECRQSS, DCS Ps + r body ST to XTGETTCAP,
// Ps 1 where the terminal could answer and 0 where it could not (older xterms swap them for
// DECRQSS: the body tells). Anything longer than such an answer is none.
constexpr size_t kLongestStringAnswer = 32;
constexpr uint32_t kNoStyle = 0xFFFF;
constexpr char kRgbName[] = "524742";  // "RGB" in hexadecimal, as XTGETTCAP names it

// The style in a DECRQSS body: digits, then " q"; kNoStyle for any other body.
uint32_t StyleOf(const uint8_t* body, size_t length) {
  uint32_t style = 0;
  size_t digits = 0;
  while (digits < length && body[digits] >= '0' && body[digits] <= '9') {
    style = style * 10 + (body[digits] - '0');
    if (style > kParameterCap) style = kParameterCap;
    ++digits;
  }
  const bool has_style =
      digits > 0 && length == digits + 2 && body[digits] == ' ' && body[digits + 1] == 'q';
  return has_style ? style : kNoStyle;
}

// Whether an XTGETTCAP body names RGB, alone or with a value ("524742" or "524742=...").
bool NamesRgb(const uint8_t* body, size_t length) {
  const size_t name_length = sizeof kRgbName - 1;
  if (length < name_length || memcmp(body, kRgbName, name_length) != 0) return false;
  return length == name_length || body[name_length] == '=';
}

// How an answer's control begins: ESC and its 7-bit letter, or the C1 control itself.
enum Control : uint8_t {
  kNoControl,
  kControlIncomplete,
  kCsiControl,
  kDcsControl,
  kOscControl,
  kStControl,
};
struct ControlAt {
  Control control;
  size_t length;
};

ControlAt ControlOf(const uint8_t* bytes, size_t length, bool utf8) {
  const uint8_t first = bytes[0];
  const bool seven_bit = first == kEsc;
  if (!seven_bit && (utf8 ? first != kUtf8C1Lead : first < 0x80)) return ControlAt{kNoControl, 0};
  const bool two_bytes = seven_bit || utf8;
  if (two_bytes && length < 2) return ControlAt{kControlIncomplete, 0};
  const uint8_t code = two_bytes ? bytes[1] : first;
  Control control = kNoControl;
  if (code == (seven_bit ? '[' : kCsi8)) control = kCsiControl;
  if (code == (seven_bit ? 'P' : kDcs8)) control = kDcsControl;
  if (code == (seven_bit ? ']' : kOsc8)) control = kOscControl;
  if (code == (seven_bit ? '\\' : kSt8)) control = kStControl;
  return ControlAt{control, control == kNoControl ? 0 : two_bytes ? 2u : 1u};
}

Answer StringAnswerAt(const uint8_t* bytes, size_t length, size_t opened, bool utf8) {
  const size_t opening = opened + 3;  // DCS Ps $|+ r
  const Answer incomplete{kIncomplete, 0, 0, 0};
  for (size_t i = opened; i < opening; ++i) {
    if (i == length) return incomplete;
    const uint8_t byte = bytes[i];
    const bool fits = i == opened       ? byte == '0' || byte == '1'
                      : i == opened + 1 ? byte == '$' || byte == '+'
                                        : byte == 'r';
    if (!fits) return kNoAnswer;
  }
  // The body is text; the first control in it must be ST, whichever form it takes.
  size_t end = opening;
  while (end < length && bytes[end] >= 0x20 && bytes[end] < 0x7F) {
    if (end == kLongestStringAnswer) return kNoAnswer;
    ++end;
  }
  if (end == length) return incomplete;
  const ControlAt terminator = ControlOf(bytes + end, length - end, utf8);
  if (terminator.control == kControlIncomplete) return incomplete;
  if (terminator.control != kStControl) return kNoAnswer;
  const uint8_t* body = bytes + opening;
  const size_t body_length = end - opening;
  const size_t answer_length = end + terminator.length;
  if (bytes[opened + 1] == '$') {
    return Answer{kCursorStyle, answer_length, StyleOf(body, body_length), 0};
  }
  const bool rgb = bytes[opened] == '1' && NamesRgb(body, body_length);
  return Answer{kDirectColour, answer_length, rgb ? 1u : 0u, 0};
}

// OSC 12 ; colour, ended by ST or BEL: the colour's name is `first` bytes in, `second` long.
Answer ColourAnswerAt(const uint8_t* bytes, size_t length, size_t opened, bool utf8) {
  const Answer incomplete{kIncomplete, 0, 0, 0};
  constexpr char kOpening[] = "12;";
  const size_t body = opened + sizeof kOpening - 1;
  for (size_t i = opened; i < body; ++i) {
    if (i == length) return incomplete;
    if (bytes[i] != static_cast<uint8_t>(kOpening[i - opened])) return kNoAnswer;
  }
  size_t end = body;
  while (end < length && bytes[end] >= 0x20 && bytes[end] < 0x7F) {
    if (end - body == kLongestColourName) return kNoAnswer;
    ++end;
  }
  if (end == length) return incomplete;
  if (bytes[end] == kBel) {
    return Answer{kCursorColour, end + 1, static_cast<uint32_t>(body),
                  static_cast<uint32_t>(end - body)};
  }
  const ControlAt terminator = ControlOf(bytes + end, length - end, utf8);
  if (terminator.control == kControlIncomplete) return incomplete;
  if (terminator.control != kStControl || end == body) return kNoAnswer;
  return Answer{kCursorColour, end + terminator.length, static_cast<uint32_t>(body),
                static_cast<uint32_t>(end - body)};
}

// The answer that starts at `bytes`, if one does: CSI row ; column R, CSI ? flags u,
// CSI > params c or CSI ? params c, the parameters being digits and semicolons, or the
// answers in DCS strings; each control in its 7-bit or its 8-bit form.
Answer AnswerAt(const uint8_t* bytes, size_t length, bool utf8) {
  Answer answer{kIncomplete, 0, 0, 0};
  const ControlAt opening = ControlOf(bytes, length, utf8);
  if (opening.control == kControlIncomplete) return answer;
  if (opening.control == kDcsControl) {
    return StringAnswerAt(bytes, length, opening.length, utf8);
  }
  if (opening.control == kOscControl) {
    return ColourAnswerAt(bytes, length, opening.length, utf8);
  }
  if (opening.control != kCsiControl) return kNoAnswer;
  const size_t opened = opening.length;
  if (length == opened) return answer;
  const bool private_marker = bytes[opened] == '?';
  const bool secondary_marker = bytes[opened] == '>';
  size_t parameter = 0;
  bool digits[2] = {false, false};  // the first two parameters are not empty
  for (size_t i = private_marker || secondary_marker ? opened + 1 : opened; i < length; ++i) {
    const uint8_t byte = bytes[i];
    if (byte >= '0' && byte <= '9') {
      uint32_t& value = parameter == 0 ? answer.first : answer.second;
      if (parameter < 2) value = value * 10 + (byte - '0');
      if (value > kParameterCap) value = kParameterCap;
      if (parameter < 2) digits[parameter] = true;
    } else if (byte == ';') {
      ++parameter;
    } else if (byte == 'R' && !private_marker && !secondary_marker && parameter == 1 && digits[0] &&
               digits[1]) {
      return Answer{kCursorReport, i + 1, answer.first, answer.second};
    } else if (byte == 'u' && private_marker && parameter == 0 && digits[0]) {
      return Answer{kKittyFlags, i + 1, answer.first, 0};
    } else if (byte == 'c' && (private_marker || secondary_marker)) {
      return Answer{private_marker ? kPrimary : kSecondary, i + 1, answer.first, answer.second};
    } else {
      return kNoAnswer;
    }
  }
  return answer;
}

bool Awaited(Kind kind, const Replies& replies) {
  if (replies.primary_seen) return false;
  switch (kind) {
    case kCursorReport:
      return replies.cursor_reports < kCursorReportCount;
    case kKittyFlags:
      return !replies.kitty_flags_seen;
    case kCursorStyle:
      return !replies.cursor_style_seen;
    case kDirectColour:
      return !replies.direct_colour_seen;
    case kCursorColour:
      return !replies.cursor_colour_seen;
    case kSecondary:
      return !replies.secondary_seen;
    case kPrimary:
      return true;
    case kNotAnAnswer:
    case kIncomplete:
      break;
  }
  return false;
}

uint16_t Narrow(uint32_t value) { return static_cast<uint16_t>(value); }

}  // namespace

size_t TakeAnswer(const uint8_t* bytes, size_t length, Replies& replies) {
  const Answer answer = AnswerAt(bytes, length, replies.utf8);
  if (answer.length == 0 || !Awaited(answer.kind, replies)) return 0;
  if (answer.kind == kCursorReport) {
    replies.cursor[replies.cursor_reports] = Position{Narrow(answer.first), Narrow(answer.second)};
    ++replies.cursor_reports;
  } else if (answer.kind == kKittyFlags) {
    replies.kitty_flags_seen = true;
    replies.kitty_flags = Narrow(answer.first);
  } else if (answer.kind == kCursorStyle) {
    constexpr uint32_t kHighestStyle = 6;  // DECSCUSR's steady bar
    replies.cursor_style_seen = true;
    replies.cursor_style_known = answer.first <= kHighestStyle;
    replies.cursor_style = replies.cursor_style_known ? static_cast<uint8_t>(answer.first) : 0;
  } else if (answer.kind == kDirectColour) {
    replies.direct_colour_seen = true;
    replies.direct_colour = answer.first != 0;
  } else if (answer.kind == kCursorColour) {
    replies.cursor_colour_seen = true;
    replies.cursor_colour_length = static_cast<uint8_t>(answer.second);
    memcpy(replies.cursor_colour, bytes + answer.first, answer.second);
  } else if (answer.kind == kSecondary) {
    replies.secondary_seen = true;
    replies.terminal_type = Narrow(answer.first);
  } else {
    replies.primary_seen = true;
  }
  return answer.length;
}

bool BeginsAnswer(const uint8_t* bytes, size_t length, const Replies& replies) {
  return length >= 2 && MayBeginAnswer(bytes, length, replies);
}

bool MayBeginAnswer(const uint8_t* bytes, size_t length, const Replies& replies) {
  return length >= 1 && !replies.primary_seen &&
         AnswerAt(bytes, length, replies.utf8).kind == kIncomplete;
}

size_t TakeAnswerTail(const uint8_t* head, size_t head_length, const uint8_t* bytes, size_t length,
                      Replies& replies) {
  constexpr size_t kLongestTail = 32;
  uint8_t joined[kLongestAnswerHead + kLongestTail];
  if (head_length > kLongestAnswerHead) return 0;
  const size_t tail_length = length < kLongestTail ? length : kLongestTail;
  memcpy(joined, head, head_length);
  memcpy(joined + head_length, bytes, tail_length);
  const size_t taken = TakeAnswer(joined, head_length + tail_length, replies);
  return taken > head_length ? taken - head_length : 0;
}

void Extract(uint8_t* bytes, size_t& length, Replies& replies) {
  size_t at = 0;
  while (at < length) {
    const bool may_open = bytes[at] == kEsc || bytes[at] >= 0x80;
    const size_t taken = may_open ? TakeAnswer(bytes + at, length - at, replies) : 0;
    if (taken == 0) {
      ++at;
      continue;
    }
    memmove(bytes + at, bytes + at + taken, length - at - taken);
    length -= taken;
    // The bytes now joined may complete an answer that began before: looked at again, so
    // that how the bytes were split between reads changes nothing.
    at = 0;
  }
}

AlternateScreen AlternateScreenOf(const Replies& replies) {
  if (replies.cursor_reports < kCursorReportCount) return kAlternateUnknown;
  const Position& first = replies.cursor[0];
  for (const Position& report : replies.cursor) {
    if (report.row != first.row || report.column != first.column) return kAlternateIgnored;
  }
  return kAlternateWorks;
}

bool IsGnuScreen(const Replies& replies) {
  return replies.secondary_seen && replies.terminal_type == kGnuScreenType;
}

}  // namespace TerminalReplies
