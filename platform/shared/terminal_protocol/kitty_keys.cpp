#include "platform/shared/terminal_protocol/kitty_keys.h"

#include <stddef.h>

#include "platform/shared/pc/pc_keys.h"

namespace KittyKeys {
namespace {

constexpr uint8_t kEsc = 0x1B;
constexpr uint32_t kShiftBit = 1;
constexpr uint32_t kAltBit = 2;
constexpr uint32_t kCtrlBit = 4;
constexpr uint32_t kSuperHyperMetaBits = 8 | 16 | 32;

constexpr uint32_t kEscapeCode = 27;
constexpr uint32_t kEnterCode = 13;
constexpr uint32_t kTabCode = 9;
constexpr uint32_t kBackspaceCode = 127;
constexpr uint32_t kFirstKeypadCode = 57399;  // KP_0

// The keypad's keys from KP_0 (57399) to KP_DELETE (57426), as the PC's keypad with Num Lock
// on gives its digits and signs and with it off its cursor keys; 0 where the PC has none.
enum KeypadKind : uint8_t { kWord, kCursor };
struct KeypadKey {
  uint16_t word;
  KeypadKind kind;
  PcKeys::Extended key;
};
constexpr KeypadKey Word(uint16_t word) { return KeypadKey{word, kWord, PcKeys::kHome}; }
constexpr KeypadKey Cursor(PcKeys::Extended key) { return KeypadKey{0, kCursor, key}; }
constexpr KeypadKey kKeypad[] = {
    Word(PcKeys::kKeypadDigits[0]),  // 57399 KP_0
    Word(PcKeys::kKeypadDigits[1]),  // 57400 KP_1
    Word(PcKeys::kKeypadDigits[2]),  // 57401 KP_2
    Word(PcKeys::kKeypadDigits[3]),  // 57402 KP_3
    Word(PcKeys::kKeypadDigits[4]),  // 57403 KP_4
    Word(PcKeys::kKeypadDigits[5]),  // 57404 KP_5
    Word(PcKeys::kKeypadDigits[6]),  // 57405 KP_6
    Word(PcKeys::kKeypadDigits[7]),  // 57406 KP_7
    Word(PcKeys::kKeypadDigits[8]),  // 57407 KP_8
    Word(PcKeys::kKeypadDigits[9]),  // 57408 KP_9
    Word(PcKeys::kKeypadPoint),      // 57409 KP_DECIMAL
    Word(PcKeys::kKeypadSlash),      // 57410 KP_DIVIDE
    Word(PcKeys::kKeypadStar),       // 57411 KP_MULTIPLY
    Word(PcKeys::kKeypadMinus),      // 57412 KP_SUBTRACT
    Word(PcKeys::kKeypadPlus),       // 57413 KP_ADD
    Word(PcKeys::kEnter),            // 57414 KP_ENTER
    Word(0x0D3D),                    // 57415 KP_EQUAL, as =
    Word(0x332C),                    // 57416 KP_SEPARATOR, as ,
    Cursor(PcKeys::kLeft),           // 57417 KP_LEFT
    Cursor(PcKeys::kRight),          // 57418 KP_RIGHT
    Cursor(PcKeys::kUp),             // 57419 KP_UP
    Cursor(PcKeys::kDown),           // 57420 KP_DOWN
    Cursor(PcKeys::kPageUp),         // 57421 KP_PAGE_UP
    Cursor(PcKeys::kPageDown),       // 57422 KP_PAGE_DOWN
    Cursor(PcKeys::kHome),           // 57423 KP_HOME
    Cursor(PcKeys::kEnd),            // 57424 KP_END
    Cursor(PcKeys::kInsert),         // 57425 KP_INSERT
    Cursor(PcKeys::kDelete),         // 57426 KP_DELETE
};
constexpr size_t kKeypadCount = sizeof(kKeypad) / sizeof(kKeypad[0]);
static_assert(kKeypadCount == 57426 - 57399 + 1, "KP_0 to KP_DELETE");

// xterm's modifier order as the PC tells them apart: Alt wins, then Ctrl, then Shift.
PcKeys::Modifier ModifierOf(uint32_t bits) {
  if (bits & kAltBit) return PcKeys::kAlt;
  if (bits & kCtrlBit) return PcKeys::kCtrl;
  if (bits & kShiftBit) return PcKeys::kShift;
  return PcKeys::kPlain;
}

Legacy KeyWord(uint16_t key_word) { return Legacy{{}, 0, key_word}; }

// Ctrl with a digit as the PC's keyboard gives it, by digit from 0: Ctrl-2 the NUL key
// (scan code 3, no character), Ctrl-6 the control code 1Eh, the others no key at all. A
// terminal that reports keys by their code tells Ctrl-3 from Esc and Ctrl-4 from the break
// key, so they must not become them: a slip from 3 would save and leave.
constexpr uint16_t kControlDigits[] = {0, 0, 0x0300, 0, 0, 0, 0x071E, 0, 0, 0};

// The control byte that Ctrl with `character` sends on a legacy terminal; the character
// itself where Ctrl changes nothing (the signs).
uint32_t ControlFormOf(uint32_t character) {
  if ((character >= 'a' && character <= 'z') || (character >= '@' && character <= '_')) {
    return character & 0x1F;
  }
  if (character == ' ') return 0x00;
  if (character == '?') return 0x7F;
  return character;
}

void Append(Legacy& legacy, uint32_t byte) {
  if (legacy.length < sizeof legacy.bytes) {
    legacy.bytes[legacy.length++] = static_cast<uint8_t>(byte);
  }
}

// `character` as the terminal's text: UTF-8, or a single byte up to U+00FF otherwise.
bool AppendCharacter(Legacy& legacy, uint32_t character, bool utf8) {
  if (character < 0x80 || (!utf8 && character <= 0xFF)) {
    Append(legacy, character);
  } else if (!utf8 || character > 0x10FFFF || (character >= 0xD800 && character <= 0xDFFF)) {
    return false;
  } else if (character < 0x800) {
    Append(legacy, 0xC0 | (character >> 6));
    Append(legacy, 0x80 | (character & 0x3F));
  } else if (character < 0x10000) {
    Append(legacy, 0xE0 | (character >> 12));
    Append(legacy, 0x80 | ((character >> 6) & 0x3F));
    Append(legacy, 0x80 | (character & 0x3F));
  } else {
    Append(legacy, 0xF0 | (character >> 18));
    Append(legacy, 0x80 | ((character >> 12) & 0x3F));
    Append(legacy, 0x80 | ((character >> 6) & 0x3F));
    Append(legacy, 0x80 | (character & 0x3F));
  }
  return true;
}

}  // namespace

Legacy Translate(uint32_t code, uint32_t modifiers, bool utf8) {
  const uint32_t bits = modifiers > 1 ? modifiers - 1 : 0;
  // Super, Hyper and Meta have no PC form: such a combination is no key.
  if ((bits & kSuperHyperMetaBits) != 0) return KeyWord(0);
  const bool alt = (bits & kAltBit) != 0;

  if (code >= kFirstKeypadCode && code < kFirstKeypadCode + kKeypadCount) {
    const KeypadKey& key = kKeypad[code - kFirstKeypadCode];
    if (key.kind == kCursor) return KeyWord(PcKeys::ExtendedKeyWord(key.key, ModifierOf(bits)));
    return KeyWord(alt ? PcKeys::AltKeyWord(key.word) : key.word);
  }
  // Esc, and Ctrl-[, which sends the same byte: the Esc key, with no wait for what follows.
  if (code == kEscapeCode || ((bits & kCtrlBit) != 0 && code == '[')) {
    return KeyWord(alt ? PcKeys::AltKeyWord(PcKeys::kEscape) : PcKeys::kEscape);
  }
  if ((bits & kCtrlBit) != 0 && !alt && code >= '0' && code <= '9') {
    return KeyWord(kControlDigits[code - '0']);
  }
  Legacy legacy{};
  if (alt) Append(legacy, kEsc);
  if (code == kEnterCode || code == kTabCode || code == kBackspaceCode) {
    if (code == kTabCode && (bits & kShiftBit) != 0 && !alt) {
      return KeyWord(PcKeys::ExtendedKeyWord(PcKeys::kBackTab, PcKeys::kPlain));
    }
    Append(legacy, code);
    return legacy;
  }
  constexpr uint32_t kFirstFunctionalCode = 0xE000;  // the protocol's keys without text
  constexpr uint32_t kLastFunctionalCode = 0xF8FF;
  if (code < 0x20 || code == 0x7F || (code >= 0x80 && code < 0xA0) ||
      (code >= kFirstFunctionalCode && code <= kLastFunctionalCode)) {
    return KeyWord(0);  // a key the PC does not have (Caps Lock, F13, a media key ...)
  }
  uint32_t character = code;
  if ((bits & kShiftBit) != 0 && character >= 'a' && character <= 'z') character -= 0x20;
  if ((bits & kCtrlBit) != 0) character = ControlFormOf(character);
  if (!AppendCharacter(legacy, character, utf8)) return KeyWord(0);
  return legacy;
}

}  // namespace KittyKeys
