// The keys of the kitty keyboard protocol's "disambiguate escape codes" mode (CSI code ; mods u)
// as the legacy bytes or the key word the same key gives without it, so that a key means
// the same with the protocol on or off.
//
// The protocol: https://sw.kovidgoyal.net/kitty/keyboard-protocol/ ("Disambiguate escape
// codes", "Modifiers", "Functional key definitions").
#pragma once

#include <stdint.h>

namespace KittyKeys {

// A key of the protocol: either the bytes a legacy terminal sends for it (to be decoded as
// such: Ctrl with a letter as its control byte, Alt as an Esc before the key), or, for the
// keys whose legacy form is ambiguous or absent (Esc, the keypad, Ctrl with a digit, which
// gives what the PC's keyboard gives), the key word itself.
struct Legacy {
  uint8_t bytes[6];
  uint8_t length;     // 0: no bytes, the key is `key_word`
  uint16_t key_word;  // with length 0: the key, 0 when the PC has no such key
};

// The key `code` (a Unicode code point or a functional key number) with the protocol's
// modifier parameter `modifiers` (1 + Shift 1, Alt 2, Ctrl 4, Super 8, Hyper 16, Meta 32;
// Caps Lock 64 and Num Lock 128 are ignored; 0 or absent: none). `utf8`: the terminal's
// text is UTF-8, so a character beyond ASCII is sent as such.
Legacy Translate(uint32_t code, uint32_t modifiers, bool utf8);

}  // namespace KittyKeys
