// The Windows console's key events as the PC keyboard's BIOS key words (INT 16h 00h).
//
// Pure: the fields of a KEY_EVENT_RECORD come in as plain numbers, so that the mapping is
// tested without a console. The virtual key codes and control key state bits are Win32's.
#pragma once

#include <stdint.h>

namespace ConsoleKeys {

// The fields of one KEY_EVENT_RECORD that the mapping reads.
struct KeyEvent {
  bool key_down;
  uint16_t repeat_count;
  uint16_t virtual_key;   // VK_*
  uint16_t scan_code;     // the key's PC scan code, 0 when the console does not know it
  uint16_t character;     // UTF-16 code unit, 0 for a key without a character
  uint32_t control_keys;  // dwControlKeyState
};

// Keys that only change what other keys type (Shift, Ctrl, Alt, the Windows and menu keys, the
// locks, Pause), and Ctrl-Break's, which comes as the break event.
bool IsModifierOnly(uint16_t virtual_key);

// The key words that `event` types: none (a modifier alone, a key release, a key the PC has
// no word for), one, or up to `capacity` for a repeated key. Returns their number.
uint8_t KeyWords(const KeyEvent& event, uint16_t* words, uint8_t capacity);

}  // namespace ConsoleKeys
