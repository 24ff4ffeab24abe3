// Code page 437, the PC's character set, and how a terminal shows it.
#pragma once

#include <stdint.h>

namespace Cp437 {

// The Unicode code point of the glyph that character `code` shows on the PC, with the
// glyphs of codes 1 to 31 and 127 (not their control meanings); code 0 shows as a space.
uint16_t ToUnicode(uint8_t code);
// Writes the UTF-8 form of ToUnicode(code) to `out` (room for 3 bytes); returns its length.
uint8_t EncodeUtf8(uint8_t code, uint8_t* out);
// A printable ASCII character that stands in for `code` where the terminal has no Unicode.
uint8_t AsciiSubstitute(uint8_t code);
// The code page 437 character whose glyph is `code_point`; false when it has none.
// ASCII 32 to 126 map to themselves, so a typed space stays a space (not code 0 or 255).
bool FromUnicode(uint32_t code_point, uint8_t& code);

}  // namespace Cp437
