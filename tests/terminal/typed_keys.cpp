/*
 * Turns scan codes and code points into the bytes a terminal would type. A scan code is looked up
 * first in a table of extended keys, where its column tells the modifier, and then in a string of
 * letters indexed by scan code. The two cover separate ranges, so no code has two answers.
 */
#include "tests/terminal/typed_keys.h"

#include <stdio.h>

namespace TypedKeys {
namespace {

// xterm's sequences for the PC's extended keys, by scan code: the plain key, then with
// Shift, Ctrl and Alt (modifier parameters 2, 5 and 3).
struct ExtendedRow {
  // The index is the modifier: plain, Shift, Ctrl, Alt, in the order of kModifierParameter.
  uint8_t scan[4];
  const char* plain;
  const char* modified_format;  // %d: the modifier parameter
};
// Where plain and Shift share a scan code, as in 71, 71, the plain column matches first and the
// Shift sequence is never produced.
constexpr ExtendedRow kExtendedRows[] = {
    {{71, 71, 119, 151}, "\x1b[H", "\x1b[1;%dH"},
    {{72, 72, 141, 152}, "\x1b[A", "\x1b[1;%dA"},
    {{73, 73, 132, 153}, "\x1b[5~", "\x1b[5;%d~"},
    {{75, 75, 115, 155}, "\x1b[D", "\x1b[1;%dD"},
    {{77, 77, 116, 157}, "\x1b[C", "\x1b[1;%dC"},
    {{79, 79, 117, 159}, "\x1b[F", "\x1b[1;%dF"},
    {{80, 80, 145, 160}, "\x1b[B", "\x1b[1;%dB"},
    {{81, 81, 118, 161}, "\x1b[6~", "\x1b[6;%d~"},
    {{82, 82, 146, 162}, "\x1b[2~", "\x1b[2;%d~"},
    {{83, 83, 147, 163}, "\x1b[3~", "\x1b[3;%d~"},
    {{59, 84, 94, 104}, "\x1bOP", "\x1b[1;%dP"},
    {{60, 85, 95, 105}, "\x1bOQ", "\x1b[1;%dQ"},
    {{61, 86, 96, 106}, "\x1bOR", "\x1b[1;%dR"},
    {{62, 87, 97, 107}, "\x1bOS", "\x1b[1;%dS"},
    {{63, 88, 98, 108}, "\x1b[15~", "\x1b[15;%d~"},
    {{64, 89, 99, 109}, "\x1b[17~", "\x1b[17;%d~"},
    {{65, 90, 100, 110}, "\x1b[18~", "\x1b[18;%d~"},
    {{66, 91, 101, 111}, "\x1b[19~", "\x1b[19;%d~"},
    {{67, 92, 102, 112}, "\x1b[20~", "\x1b[20;%d~"},
    {{68, 93, 103, 113}, "\x1b[21~", "\x1b[21;%d~"},
    {{133, 135, 137, 139}, "\x1b[23~", "\x1b[23;%d~"},
    {{134, 136, 138, 140}, "\x1b[24~", "\x1b[24;%d~"},
};
constexpr int kModifierParameter[4] = {1, 2, 5, 3};

// The letter keys by scan code, for Alt with a letter.
constexpr char kLettersByScan[] = "qwertyuiop\0\0\0\0asdfghjkl\0\0\0\0\0zxcvbnm";
// The scan code of "q". The NULs above fill the codes between the letter rows: 0x1E is index 14,
// "a".
constexpr uint8_t kFirstLetterScan = 0x10;

}  // namespace

std::string Utf8(uint32_t point) {
  std::string text;
  if (point < 0x80) {
    text += static_cast<char>(point);
  } else if (point < 0x800) {
    // U+00E9 becomes C3 A9.
    text += static_cast<char>(0xC0 | (point >> 6));
    text += static_cast<char>(0x80 | (point & 0x3F));
  } else {
    // U+2588 becomes E2 96 88. Larger points than U+FFFF would not fit these three bytes.
    text += static_cast<char>(0xE0 | (point >> 12));
    text += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
    text += static_cast<char>(0x80 | (point & 0x3F));
  }
  return text;
}

// Scan 115 is found in the Ctrl column of its row, so parameter 5 gives Esc [1;5D. On false
// `bytes` is left as it was.
bool ExtendedKeyBytes(uint8_t scan, std::string& bytes) {
  for (const ExtendedRow& row : kExtendedRows) {
    for (int modifier = 0; modifier < 4; ++modifier) {
      if (row.scan[modifier] != scan) continue;
      char text[32];
      snprintf(text, sizeof text, row.modified_format, kModifierParameter[modifier]);
      bytes = modifier == 0 ? row.plain : text;
      return true;
    }
  }
  const size_t letter = static_cast<size_t>(scan - kFirstLetterScan);
  // A scan below the first letter has wrapped to a huge index, and the first test rejects it. The
  // - 1 leaves out the string's terminator.
  if (scan < kFirstLetterScan || letter >= sizeof kLettersByScan - 1) return false;
  if (kLettersByScan[letter] == '\0') return false;
  bytes = std::string("\x1b") + kLettersByScan[letter];
  return true;
}

}  // namespace TypedKeys
