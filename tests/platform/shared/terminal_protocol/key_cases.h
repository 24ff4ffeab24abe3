// The terminal key sequences that the decoder and the key stream are tested with: every
// common form of every key, terminal replies that must vanish, and characters.
#pragma once

#include <stdint.h>

#include <string>

#include "platform/shared/terminal_protocol/key_decoder.h"

namespace KeyCases {

struct Case {
  const char* bytes;
  KeyDecoder::Outcome outcome;
  uint16_t key_word;  // for kKey
};

constexpr KeyDecoder::Outcome K = KeyDecoder::kKey;
constexpr KeyDecoder::Outcome N = KeyDecoder::kNothing;

inline constexpr Case kCases[] = {
    // Characters as the BIOS delivers them (scan code high, character low).
    {"a", K, 0x1E61},
    {"Z", K, 0x2C5A},
    {"5", K, 0x0635},
    {"-", K, 0x0C2D},
    {"+", K, 0x0D2B},
    {".", K, 0x342E},
    {" ", K, 0x3920},
    {"\x7f", K, 0x0E08},  // Backspace as DEL
    {"\x08", K, 0x0E08},  // and as BS
    {"\t", K, 0x0F09},
    {"\r", K, 0x1C0D},
    {"\n", K, 0x1C0D},    // tmux's keypad Enter
    {"\x03", K, 0x2E03},  // Ctrl-C, an ordinary key
    {"\x01", K, 0x1E01},
    {"\x1a", K, 0x2C1A},
    {"\x1c", KeyDecoder::kBreak, 0},
    {"\x1d", K, 0x1B1D},
    // Cursor and editing keys, CSI and SS3, with and without modifiers.
    {"\x1b[A", K, 0x4800},
    {"\x1b[B", K, 0x5000},
    {"\x1b[C", K, 0x4D00},
    {"\x1b[D", K, 0x4B00},
    {"\x1b[H", K, 0x4700},
    {"\x1b[F", K, 0x4F00},
    {"\x1bOA", K, 0x4800},
    {"\x1bOB", K, 0x5000},
    {"\x1bOC", K, 0x4D00},
    {"\x1bOD", K, 0x4B00},
    {"\x1bOH", K, 0x4700},
    {"\x1bOF", K, 0x4F00},
    {"\x1b[1~", K, 0x4700},
    {"\x1b[2~", K, 0x5200},
    {"\x1b[3~", K, 0x5300},
    {"\x1b[4~", K, 0x4F00},
    {"\x1b[5~", K, 0x4900},
    {"\x1b[6~", K, 0x5100},
    {"\x1b[7~", K, 0x4700},
    {"\x1b[8~", K, 0x4F00},
    {"\x1b[1;2A", K, 0x4800},  // Shift counts as the plain key
    {"\x1b[5;2~", K, 0x4900},
    {"\x1b[1;5D", K, 0x7300},  // Ctrl-Left
    {"\x1b[1;5C", K, 0x7400},  // Ctrl-Right
    {"\x1b[1;5H", K, 0x7700},  // Ctrl-Home
    {"\x1b[1;5F", K, 0x7500},  // Ctrl-End
    {"\x1b[5;5~", K, 0x8400},  // Ctrl-PgUp
    {"\x1b[6;5~", K, 0x7600},  // Ctrl-PgDn
    {"\x1b[3;5~", K, 0x9300},  // Ctrl-Del
    {"\x1b[1;3C", K, 0x9D00},  // Alt-Right
    {"\x1b[1;9A", K, 0x9800},  // Meta counts as Alt
    {"\x1b[1;7B", K, 0xA000},  // Ctrl-Alt: Alt
    {"\x1bO5D", K, 0x7300},    // old xterm: the modifier alone after SS3
    {"\x1bO1;5D", K, 0x7300},
    {"\x1b[2$", K, 0x5200},      // rxvt Shift-Ins
    {"\x1b[3^", K, 0x9300},      // rxvt Ctrl-Del
    {"\x1b[7@", K, 0x7700},      // rxvt Ctrl-Shift-Home
    {"\x1b[a", K, 0x4800},       // rxvt Shift-Up
    {"\x1bOd", K, 0x7300},       // rxvt Ctrl-Left
    {"\x1b[4h", K, 0x5200},      // st's Ins outside the keypad mode
    {"\x1b[4;5h", N, 0},         // a mode set, no key
    {"\x1b[1;5:1D", K, 0x7300},  // the kitty protocol's event type after ":" changes nothing
    // xterm's modifyOtherKeys: Ctrl-C, the break key and Ctrl-Enter as their legacy keys.
    {"\x1b[27;5;99~", K, 0x2E03},
    {"\x1b[27;5;92~", KeyDecoder::kBreak, 0},
    {"\x1b[27;2;13~", K, 0x1C0D},
    {"\x1b[99;5u", K, 0x2E03},
    {"\x1b[92;5u", KeyDecoder::kBreak, 0},
    // 8-bit CSI and SS3 in UTF-8 (C2 9B, C2 8F): F12, Up, F1, the keypad's 0.
    {"\xc2\x9b"
     "24~",
     K, 0x8600},
    {"\xc2\x9b"
     "A",
     K, 0x4800},
    {"\xc2\x8fP", K, 0x3B00},
    {"\xc2\x8fp", K, 0x5230},
    {"\xc2\x9b?1;2c", N, 0},
    // Function keys and Shift-Tab.
    {"\x1bOP", K, 0x3B00},
    {"\x1bOQ", K, 0x3C00},
    {"\x1bOR", K, 0x3D00},
    {"\x1bOS", K, 0x3E00},
    {"\x1b[11~", K, 0x3B00},
    {"\x1b[12~", K, 0x3C00},
    {"\x1b[13~", K, 0x3D00},
    {"\x1b[14~", K, 0x3E00},
    {"\x1b[15~", K, 0x3F00},
    {"\x1b[17~", K, 0x4000},
    {"\x1b[18~", K, 0x4100},
    {"\x1b[19~", K, 0x4200},
    {"\x1b[20~", K, 0x4300},
    {"\x1b[21~", K, 0x4400},
    {"\x1b[23~", K, 0x8500},
    {"\x1b[24~", K, 0x8600},
    {"\x1b[[A", K, 0x3B00},  // Linux console F1 to F5
    {"\x1b[[C", K, 0x3D00},
    {"\x1b[[E", K, 0x3F00},
    {"\x1b[P", K, 0x3B00},
    {"\x1b[1;2P", K, 0x5400},   // Shift-F1
    {"\x1b[1;5R", K, 0x6000},   // Ctrl-F3
    {"\x1b[15;5~", K, 0x6200},  // Ctrl-F5
    {"\x1b[24;3~", K, 0x8C00},  // Alt-F12
    {"\x1b[Z", K, 0x0F00},
    // The keypad in application mode.
    {"\x1bOM", K, 0x1C0D},
    {"\x1bOp", K, 0x5230},
    {"\x1bOy", K, 0x4939},
    {"\x1bOm", K, 0x4A2D},
    {"\x1bOk", K, 0x4E2B},
    // Esc followed by a key in time: Alt with it.
    {"\x1bx", K, 0x2D00},
    {"\x1bX", K, 0x2D00},
    {"\x1b"
     "1",
     K, 0x7800},
    {"\x1b=", K, 0x8300},
    {"\x1b\r", K, 0x1C00},
    {"\x1b\x7f", K, 0x0E00},
    {"\x1b\t", K, 0xA500},
    {"\x1b\x1b[A", K, 0x9800},
    {"\x1b\x1bOP", K, 0x6800},
    {"\x1b\x1c", KeyDecoder::kBreak, 0},
    {"\x1b\xc3\xa9", N, 0},  // Alt with a character that has no Alt form
    // Sequences that are no key, and terminal replies.
    {"\x1b[?1;2c", N, 0},
    {"\x1b[>0;276;0c", N, 0},
    {"\x1b[24;80R", N, 0},
    {"\x1b[?2004;1$y", N, 0},
    {"\x1b[200~", N, 0},
    {"\x1b[201~", N, 0},
    {"\x1b[I", N, 0},
    {"\x1b[O", N, 0},
    {"\x1b[99~", N, 0},
    {"\x1b[E", N, 0},
    {"\x1bOE", N, 0},
    {"\x1b[<0;10;5M", N, 0},
    // Mouse reports of a terminal left tracking: X10's three bytes are no characters
    // (a press and a release at column 17, row 1), nor urxvt's parameters.
    {"\x1b[M 1!", N, 0},
    {"\x1b[M#1!", N, 0},
    {"\x1b[M`\x7f\x1b", N, 0},  // a wheel turn far right: whatever the bytes
    {"\xc2\x9bM 1!", N, 0},
    {"\x1b[32;17;1M", N, 0},
    {"\x1b[97u", N, 0},  // without a modifier, outside the kitty protocol
    {"\x1b[2 q", N, 0},
    {"\x1b]11;rgb:0000/0000/0000\x07", N, 0},
    {"\x1b]11;rgb:0000/0000/0000\x1b\\", N, 0},
    {"\x1bP1$r0m\x1b\\", N, 0},
    {"\x1b]0;cancelled\x18", N, 0},
    // Out of form: ignored up to the final byte (a parameter after an intermediate, a private
    // marker after a parameter), a string up to its end, the controls in it too.
    {"\x1b[1$-5$y", N, 0},
    {"\x1b[1;2$5~", N, 0},
    {"\x1b[1?5A", N, 0},
    {"\x1b]0;a\x03\x01\x1b\\", N, 0},
    {"\x1bPq\x7f\x02\x1f\x07", N, 0},
    // UTF-8 to code page 437.
    {"\xc3\xa9", K, 0x0082},          // e acute
    {"\xe2\x96\x91", K, 0x00B0},      // light shade
    {"\xe2\x94\x80", K, 0x00C4},      // box drawing horizontal
    {"\xc2\xa0", K, 0x00FF},          // no-break space
    {"\xe2\x8c\x82", K, 0x007F},      // the house of code 127
    {"\xe2\x82\xac", K, 0x353F},      // euro sign: no form, a character that beeps
    {"\xf0\x9f\x98\x80", K, 0x353F},  // an emoji likewise
    {"\xc2\x85", N, 0},               // a C1 control
    // The glyphs of codes 1 to 31 typed or pasted: characters that beep, never control keys.
    {"\xe2\x98\xba", K, 0x353F},  // the smiling face of code 1 (not Ctrl-A)
    {"\xe2\x99\xa5", K, 0x353F},  // the heart of code 3 (not Ctrl-C)
    {"\xe2\x97\x98", K, 0x353F},  // the inverse bullet of code 8 (not Backspace)
    {"\xe2\x97\x8b", K, 0x353F},  // the circle of code 9 (not Tab)
    {"\xe2\x99\xaa", K, 0x353F},  // the note of code 13 (not Enter)
    {"\xc2\xb6", K, 0x353F},      // the pilcrow of code 20
    {"\xc2\xa7", K, 0x353F},      // the section sign of code 21
    {"\xe2\x86\x90", K, 0x353F},  // the left arrow of code 27 (not Esc, which saves)
    {"\xe2\x96\xbc", K, 0x353F},  // the down triangle of code 31
};

inline std::string Printable(const std::string& bytes) {
  static const char kHex[] = "0123456789abcdef";
  std::string text;
  for (const char ch : bytes) {
    const auto byte = static_cast<unsigned char>(ch);
    if (byte >= 0x20 && byte < 0x7F && byte != '\\') {
      text += static_cast<char>(byte);
    } else {
      text += "\\x";
      text += kHex[byte >> 4];
      text += kHex[byte & 15];
    }
  }
  return text;
}

inline std::string Describe(const Case& key) { return Printable(key.bytes); }

}  // namespace KeyCases
