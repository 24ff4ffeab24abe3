// What a terminal sends for the PC's keys, for the suites that type the case table into a
// tmux pane: the xterm sequences of the extended keys, Alt with a letter, glyphs as UTF-8.
#pragma once

#include <stdint.h>

#include <string>

namespace TypedKeys {

// `point` (below U+10000) in UTF-8.
std::string Utf8(uint32_t point);
// The bytes xterm sends for the key without a character whose scan code is `scan` (cursor,
// editing and function keys, plain or with Shift, Ctrl or Alt; Alt with a letter as Esc and
// the letter); false when no terminal sends that key.
bool ExtendedKeyBytes(uint8_t scan, std::string& bytes);

}  // namespace TypedKeys
