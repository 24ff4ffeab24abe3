// The page's keys as the PC's BIOS key words, through the shared key and glyph tables.
//
// The page sorts a keydown into one of three kinds; everything about scan codes and code
// page 437 is decided here, so that the page and the terminal program agree on every key.
#pragma once

#include <stdint.h>

namespace WebKeys {

enum Kind : uint32_t {
  kCharacter = 0,  // `value`: the Unicode code point that the key types
  kControl = 1,    // `value`: 8 Backspace, 9 Tab, 13 Enter or 27 Esc
  kExtended = 2,   // `value`: a PcKeys::Extended key
  kKeypad = 3,     // `value`: the ASCII character of a numeric keypad key, Num Lock on
};

// Modifier bits as the page reports them.
constexpr uint32_t kShiftBit = 1;
constexpr uint32_t kCtrlBit = 2;
constexpr uint32_t kAltBit = 4;

// The key word of the key, or 0 when the PC has no key word for it (the page then leaves
// the key to the browser).
uint16_t KeyWordOf(uint32_t kind, uint32_t value, uint32_t modifiers);

}  // namespace WebKeys
