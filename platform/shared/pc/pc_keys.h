// The PC keyboard's BIOS key words (INT 16h function 00h, US layout): scan code in the high
// byte, character code in the low byte; keys without a character code have 0 there.
#pragma once

#include <stdint.h>

namespace PcKeys {

constexpr uint16_t kEscape = 0x011B;
constexpr uint16_t kEnter = 0x1C0D;
constexpr uint16_t kBackspace = 0x0E08;
constexpr uint16_t kTab = 0x0F09;
constexpr uint16_t kSpace = 0x3920;
// What a typed character without a code page 437 form arrives as: "?", which the numeric
// field answers with a beep like any other character that cannot belong to a number.
constexpr uint16_t kUnknownCharacter = 0x353F;

// The numeric keypad with Num Lock on. Its Enter and "/" give the main block's key words
// (kEnter, 0x352F): function 00h does not tell them apart.
constexpr uint16_t kKeypadStar = 0x372A;
constexpr uint16_t kKeypadMinus = 0x4A2D;
constexpr uint16_t kKeypadPlus = 0x4E2B;
constexpr uint16_t kKeypadPoint = 0x532E;
constexpr uint16_t kKeypadSlash = 0x352F;
// Index: the digit.
inline constexpr uint16_t kKeypadDigits[10] = {0x5230, 0x4F31, 0x5032, 0x5133, 0x4B34,
                                               0x4C35, 0x4D36, 0x4737, 0x4838, 0x4939};

// The keys without a character code that a terminal can send.
enum Extended : uint8_t {
  kHome,
  kUp,
  kPageUp,
  kLeft,
  kRight,
  kEnd,
  kDown,
  kPageDown,
  kInsert,
  kDelete,
  kF1,
  kF2,
  kF3,
  kF4,
  kF5,
  kF6,
  kF7,
  kF8,
  kF9,
  kF10,
  kF11,
  kF12,
  kBackTab,  // Shift-Tab
  kExtendedCount,
};

// The PC tells these modifiers apart; Shift with a cursor key gives the plain key.
enum Modifier : uint8_t { kPlain, kShift, kCtrl, kAlt, kModifierCount };

// The key word of ASCII byte `ascii` (0 to 127) as typed: control bytes as Ctrl with a
// letter, DEL as Backspace.
uint16_t AsciiKeyWord(uint8_t ascii);
// The key word of an extended key with a modifier.
uint16_t ExtendedKeyWord(Extended key, Modifier modifier);
// The key word of `key_word` typed with Alt held, or 0 when the PC has no Alt form of it.
uint16_t AltKeyWord(uint16_t key_word);

}  // namespace PcKeys
