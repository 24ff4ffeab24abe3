// A window system's key events as the PC's BIOS key words, through the shared key and glyph
// tables: the web page's, and any host whose key events name the character a key types or
// the key itself, as a browser's keydown and a window toolkit's key event do.
//
// The host sorts a key event into one of four kinds; everything about scan codes and code
// page 437 is decided here, so that every host and the terminal program agree on every key.
#pragma once

#include <stdint.h>

namespace WebKeys {

enum Kind : uint32_t {
  kCharacter = 0,  // `value`: the Unicode code point that the key types
  kControl = 1,    // `value`: 8 Backspace, 9 Tab, 13 Enter or 27 Esc
  kExtended = 2,   // `value`: a PcKeys::Extended key
  kKeypad = 3,     // `value`: the ASCII character of a numeric keypad key, Num Lock on
};

// Modifier bits as the host reports them.
constexpr uint32_t kShiftBit = 1;
constexpr uint32_t kCtrlBit = 2;
constexpr uint32_t kAltBit = 4;

// The key word of the key, or 0 when the PC has no key word for it (the host then leaves
// the key to the window system: the page to the browser).
uint16_t KeyWordOf(uint32_t kind, uint32_t value, uint32_t modifiers);

}  // namespace WebKeys
