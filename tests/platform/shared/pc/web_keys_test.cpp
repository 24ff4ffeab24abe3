/*
 * Checks which PC key word a browser's key event turns into, given its kind, value and modifier
 * bits. A table holds each event beside the word expected for it, and a single loop puts every row
 * to WebKeys::KeyWordOf, so a new case needs only a new row.
 */
#include "platform/shared/pc/web_keys.h"

#include <gtest/gtest.h>

#include "platform/shared/pc/pc_keys.h"

namespace {

using WebKeys::kAltBit;
using WebKeys::kCtrlBit;
using WebKeys::kShiftBit;

// The kind decides how the value is read: a character's code, a control code such as 13 for Enter,
// a number from the PcKeys list, or the character on a keypad key.
struct KeyCase {
  const char* what;
  uint32_t kind;
  uint32_t value;
  uint32_t modifiers;
  uint16_t key_word;  // 0: the page leaves the key to the browser
};

// A key word is the scan code in the high byte and the character code in the low one: 1E61h is
// scan code 1Eh with 61h, the a. Ctrl keeps the scan code and turns c into 3, giving 2E03h; Alt
// leaves the low byte 0. A character with no form of its own becomes 353Fh, the question mark.
constexpr KeyCase kCases[] = {
    {"a", WebKeys::kCharacter, 'a', 0, 0x1E61},
    {"A with Shift", WebKeys::kCharacter, 'A', kShiftBit, 0x1E41},
    {"+ (Shift is in the character)", WebKeys::kCharacter, '+', kShiftBit, 0x0D2B},
    {"Ctrl-C", WebKeys::kCharacter, 'c', kCtrlBit, 0x2E03},
    {"Ctrl-M has M's scan code, not Enter's", WebKeys::kCharacter, 'm', kCtrlBit, 0x320D},
    {"Ctrl-Shift-_", WebKeys::kCharacter, '_', kCtrlBit | kShiftBit, 0x0C1F},
    {"Ctrl-@ has no character code", WebKeys::kCharacter, '@', kCtrlBit, 0x0300},
    {"Ctrl-1 is no PC key", WebKeys::kCharacter, '1', kCtrlBit, 0},
    {"Alt-X", WebKeys::kCharacter, 'x', kAltBit, 0x2D00},
    {"Alt-1", WebKeys::kCharacter, '1', kAltBit, 0x7800},
    {"Alt with a glyph is no PC key", WebKeys::kCharacter, 0x00E9, kAltBit, 0},
    {"AltGr (Ctrl and Alt) types its character", WebKeys::kCharacter, '@', kCtrlBit | kAltBit,
     0x0340},
    {"a glyph of code page 437: scan code 0", WebKeys::kCharacter, 0x2592, 0, 0x00B1},
    {"e acute", WebKeys::kCharacter, 0x00E9, 0, 0x0082},
    {"the glyph of code 3 is never Ctrl-C", WebKeys::kCharacter, 0x2665, 0, 0x353F},
    {"a character without a form", WebKeys::kCharacter, 0x20AC, 0, 0x353F},
    {"Enter", WebKeys::kControl, 13, 0, 0x1C0D},
    {"Ctrl-Enter", WebKeys::kControl, 13, kCtrlBit, 0x1C0A},
    {"Shift-Tab", WebKeys::kControl, 9, kShiftBit, 0x0F00},
    {"Ctrl-Tab", WebKeys::kControl, 9, kCtrlBit, 0x9400},
    {"Ctrl-Backspace", WebKeys::kControl, 8, kCtrlBit, 0x0E7F},
    {"Alt-Esc", WebKeys::kControl, 27, kAltBit, 0x0100},
    {"no control key above 31", WebKeys::kControl, 65, 0, 0},
    {"Up", WebKeys::kExtended, PcKeys::kUp, 0, 0x4800},
    {"Shift-Up is Up", WebKeys::kExtended, PcKeys::kUp, kShiftBit, 0x4800},
    {"Ctrl-Up", WebKeys::kExtended, PcKeys::kUp, kCtrlBit, 0x8D00},
    {"Alt-F4", WebKeys::kExtended, PcKeys::kF4, kAltBit, 0x6B00},
    {"no key past the list", WebKeys::kExtended, PcKeys::kExtendedCount, 0, 0},
    {"keypad 7 with Num Lock", WebKeys::kKeypad, '7', 0, 0x4737},
    {"keypad minus", WebKeys::kKeypad, '-', 0, 0x4A2D},
    {"keypad with Ctrl", WebKeys::kKeypad, '7', kCtrlBit, 0},
    {"an unknown kind", 9, 'a', 0, 0},
};

TEST(WebKeys, GiveThePcsKeyWords) {
  for (const KeyCase& key : kCases) {
    // An expectation rather than an assertion, so one wrong row is named and the rest are still
    // checked.
    EXPECT_EQ(WebKeys::KeyWordOf(key.kind, key.value, key.modifiers), key.key_word) << key.what;
  }
}

}  // namespace
