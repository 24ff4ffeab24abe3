// The program's start-up questions to the terminal, and its answers picked out of what the
// terminal sends.
//
// - CSI 6 n (device status report), answered CSI row ; column R, the cursor position report:
//   ECMA-48, sections 8.3.14 and 8.3.35,
//   https://ecma-international.org/publications-and-standards/standards/ecma-48/
// - CSI ? 1049 h and l: xterm's alternate screen, entered with the cursor saved and left with
//   it restored; CSI > c (secondary device attributes), answered CSI > type ; version ; ... c,
//   the type saying which terminal it is (83 GNU screen, 84 tmux); CSI c (primary device
//   attributes), answered CSI ? ... c by every terminal of the VT100 family:
//   https://invisible-island.net/xterm/ctlseqs/ctlseqs.html
// - CSI ? u, answered CSI ? flags u by a terminal that has the kitty keyboard protocol:
//   https://sw.kovidgoyal.net/kitty/keyboard-protocol/#detection-of-support-for-this-protocol
// - OSC 12 ; ? ST, answered OSC 12 ; colour ST (or BEL) by a terminal that can set the
//   cursor's colour: the colour it has, so that the end puts it back (OSC 112, the reset,
//   is not known everywhere: st keeps the colour set): xterm's ctlseqs as above, "Operating
//   System Commands".
// - DCS $ q SP q ST (DECRQSS for DECSCUSR, the cursor's style), answered DCS 1 $ r Ps SP q ST
//   where the terminal can tell (DCS 0 $ r ST where it cannot), so that the end puts back
//   exactly the style the user had: xterm's ctlseqs as above, "Request Status String";
//   DCS + q 524742 ST (XTGETTCAP for the terminfo capability RGB), answered DCS 1 + r 524742
//   ST (or with "=" and a value) by a terminal that has 24-bit colour, DCS 0 + r ... ST by one
//   that has not: the same page, "Request Termcap/Terminfo String".
//
// Whether the alternate screen works is asked of the terminal itself, not guessed from TERM
// or the environment: GNU screen, for one, calls itself "screen" as tmux does and has its
// alternate screen off unless its user turned it on, and over ssh nothing in the
// environment says what is in front. Twice the program passes through the alternate screen
// to a different place and asks where the cursor is after leaving it: a terminal whose
// alternate screen works puts the cursor back where it was both times; one that ignores it
// reports the two places.
//
// Pure: bytes in, the answers and the bytes that were no answer (keys typed meanwhile) out.
#pragma once

#include <stddef.h>
#include <stdint.h>

namespace TerminalReplies {

enum Kind : uint8_t {
  kNotAnAnswer,
  kIncomplete,
  kCursorReport,
  kKittyFlags,
  kCursorStyle,
  kDirectColour,
  kCursorColour,
  kSecondary,
  kPrimary,
};

struct Question {
  const char* bytes;  // what the program sends
  Kind answer;        // what the terminal answers it with
};

// The questions, asked in one write in this order and answered in the same order. The
// primary attributes come last: their answer means that nothing more will come.
//
// The control strings are asked together (both or neither) on the alternate screen, and the
// line they stand on is erased before it is left: a terminal that does not parse DCS
// (PuTTY, qterminal) shows their bodies as text, which must stay nowhere in sight.
inline constexpr Question kQuestions[] = {
    {"\x1b[?1049h\x1b[1;1H\x1b[?1049l\x1b[6n", kCursorReport},
    {"\x1b[?1049h\x1b[2;2H\x1b[?1049l\x1b[6n", kCursorReport},
    {"\x1b[?u", kKittyFlags},
    {"\x1b[?1049h\x1b[1;1H\x1bP$q q\x1b\\", kCursorStyle},
    {"\x1bP+q524742\x1b\\", kDirectColour},
    {"\x1b]12;?\x1b\\\x1b[2K\x1b[?1049l", kCursorColour},
    {"\x1b[>c", kSecondary},
    {"\x1b[c", kPrimary},
};
constexpr size_t kQuestionCount = sizeof(kQuestions) / sizeof(kQuestions[0]);
static_assert(kQuestions[kQuestionCount - 1].answer == kPrimary,
              "the primary attributes end the exchange");

constexpr size_t CountAnswers(Kind kind) {
  size_t count = 0;
  for (const Question& question : kQuestions) count += question.answer == kind ? 1 : 0;
  return count;
}
constexpr size_t kCursorReportCount = CountAnswers(kCursorReport);

// The longest cursor colour that is taken ("rgb:rrrr/gggg/bbbb" and the like).
constexpr size_t kLongestColourName = 40;

struct Position {
  uint16_t row;  // 1-based, as the terminal reports it
  uint16_t column;
};

// What has come so far. All zero: nothing yet (in an 8-bit locale).
struct Replies {
  // The locale is UTF-8: an answer in 8-bit form comes with its C1 controls as C2 90, C2 9B
  // and C2 9C (otherwise as the bytes 90h, 9Bh and 9Ch). Set by the caller, before any answer.
  bool utf8;
  uint8_t cursor_reports;  // how many of the kCursorReportCount reports have come
  Position cursor[kCursorReportCount];
  bool kitty_flags_seen;  // the terminal has the kitty keyboard protocol
  uint16_t kitty_flags;
  bool cursor_style_seen;   // answered, whether with a style or not
  bool cursor_style_known;  // with a style: `cursor_style`, DECSCUSR's parameter (0-6)
  uint8_t cursor_style;
  bool direct_colour_seen;
  bool direct_colour;            // the terminal said it has 24-bit colour (terminfo's RGB)
  bool cursor_colour_seen;       // the cursor's colour, as the terminal named it
  uint8_t cursor_colour_length;  // in `cursor_colour`
  char cursor_colour[kLongestColourName];
  bool secondary_seen;
  uint16_t terminal_type;  // the secondary attributes' first parameter
  bool primary_seen;       // the last answer: nothing more is awaited
};

// If `bytes[0, length)` begins with an answer that is still awaited, records it in `replies`
// and returns its length; 0 when they begin with anything else (a key, an answer not asked
// for or not complete yet). Once the primary attributes have come nothing is awaited.
size_t TakeAnswer(const uint8_t* bytes, size_t length, Replies& replies);

// Whether `bytes[0, length)` (at least two of them) can only be the start of an answer that is
// still awaited: the rest of it will come.
bool BeginsAnswer(const uint8_t* bytes, size_t length, const Replies& replies);
// The same for one byte or more: a lone ESC, or the C1 control of an answer in 8-bit form
// alone (9Bh, 90h or 9Dh; C2 in UTF-8), may begin one too, or may be the key it is typed as.
bool MayBeginAnswer(const uint8_t* bytes, size_t length, const Replies& replies);

// The rest of an awaited answer whose first `head_length` bytes came alone, too long ago to
// be held with what follows: how many of `bytes[0, length)` end it (recorded in `replies`),
// 0 when they do not begin with its end. Pre: head_length <= kLongestAnswerHead.
constexpr size_t kLongestAnswerHead = 32;
size_t TakeAnswerTail(const uint8_t* head, size_t head_length, const uint8_t* bytes, size_t length,
                      Replies& replies);

// Takes every awaited answer out of `bytes[0, length)`, wherever it stands, records it and
// closes the gap; `length` becomes the number of bytes left, in their order. An answer not
// complete yet stays, so that bytes read later can complete it.
void Extract(uint8_t* bytes, size_t& length, Replies& replies);

// Whether the terminal's alternate screen works, as far as the answers tell.
enum AlternateScreen : uint8_t {
  kAlternateUnknown,  // the cursor reports did not come (in time)
  kAlternateWorks,    // the cursor came back to the same place both times
  kAlternateIgnored,  // it stayed where the program had moved it
};
AlternateScreen AlternateScreenOf(const Replies& replies);

// The terminal said it is GNU screen, which erases in the default colours unless its user
// turned "bce" on.
bool IsGnuScreen(const Replies& replies);

}  // namespace TerminalReplies
