#include "platform/windows/console_keys.h"

#include <stddef.h>

#include "platform/shared/pc/cp437.h"
#include "platform/shared/pc/pc_keys.h"

namespace ConsoleKeys {
namespace {

// Virtual key codes (winuser.h).
constexpr uint16_t kVkCancel = 0x03;  // Ctrl-Break: the console's break event, not a key
constexpr uint16_t kVkTab = 0x09;
constexpr uint16_t kVkShift = 0x10;
constexpr uint16_t kVkControl = 0x11;
constexpr uint16_t kVkMenu = 0x12;  // Alt
constexpr uint16_t kVkPause = 0x13;
constexpr uint16_t kVkCapital = 0x14;
constexpr uint16_t kVkEscape = 0x1B;
constexpr uint16_t kVkPrior = 0x21;
constexpr uint16_t kVkDelete = 0x2E;
constexpr uint16_t kVkLeftWindows = 0x5B;
constexpr uint16_t kVkApplications = 0x5D;
constexpr uint16_t kVkNumpad0 = 0x60;
constexpr uint16_t kVkNumpad9 = 0x69;
constexpr uint16_t kVkNumLock = 0x90;
constexpr uint16_t kVkScroll = 0x91;
constexpr uint16_t kVkLeftShift = 0xA0;
constexpr uint16_t kVkRightMenu = 0xA5;

// dwControlKeyState bits (wincon.h).
constexpr uint32_t kRightAlt = 0x0001;
constexpr uint32_t kLeftAlt = 0x0002;
constexpr uint32_t kRightCtrl = 0x0004;
constexpr uint32_t kLeftCtrl = 0x0008;
constexpr uint32_t kShift = 0x0010;
constexpr uint32_t kEnhancedKey = 0x0100;  // the grey keys, not the keypad's

constexpr uint8_t kLastPcScan = 0x58;  // F12, the highest scan code of the 101-key board

struct ExtendedRow {
  uint16_t virtual_key;
  PcKeys::Extended key;
};
// The keys without a character code, by their virtual key.
constexpr ExtendedRow kExtendedKeys[] = {
    {0x24, PcKeys::kHome},   {0x26, PcKeys::kUp},       {0x21, PcKeys::kPageUp},
    {0x25, PcKeys::kLeft},   {0x27, PcKeys::kRight},    {0x23, PcKeys::kEnd},
    {0x28, PcKeys::kDown},   {0x22, PcKeys::kPageDown}, {0x2D, PcKeys::kInsert},
    {0x2E, PcKeys::kDelete}, {0x70, PcKeys::kF1},       {0x71, PcKeys::kF2},
    {0x72, PcKeys::kF3},     {0x73, PcKeys::kF4},       {0x74, PcKeys::kF5},
    {0x75, PcKeys::kF6},     {0x76, PcKeys::kF7},       {0x77, PcKeys::kF8},
    {0x78, PcKeys::kF9},     {0x79, PcKeys::kF10},      {0x7A, PcKeys::kF11},
    {0x7B, PcKeys::kF12},
};
static_assert(sizeof(kExtendedKeys) / sizeof(kExtendedKeys[0]) == PcKeys::kBackTab,
              "every extended key but Shift-Tab has a virtual key");

}  // namespace

bool IsModifierOnly(uint16_t virtual_key) {
  return virtual_key == kVkShift || virtual_key == kVkControl || virtual_key == kVkMenu ||
         virtual_key == kVkPause || virtual_key == kVkCapital || virtual_key == kVkCancel ||
         virtual_key == kVkNumLock || virtual_key == kVkScroll ||
         (virtual_key >= kVkLeftWindows && virtual_key <= kVkApplications) ||
         (virtual_key >= kVkLeftShift && virtual_key <= kVkRightMenu);
}

namespace {

// A key of the numeric keypad, which Alt turns into a digit of a character code.
bool IsKeypadKey(const KeyEvent& event) {
  if (event.virtual_key >= kVkNumpad0 && event.virtual_key <= kVkNumpad9) return true;
  const bool cursor_block = event.virtual_key >= kVkPrior && event.virtual_key <= kVkDelete;
  return cursor_block && (event.control_keys & kEnhancedKey) == 0;
}

PcKeys::Modifier ModifierOf(uint32_t control_keys) {
  if ((control_keys & (kLeftAlt | kRightAlt)) != 0) return PcKeys::kAlt;
  if ((control_keys & (kLeftCtrl | kRightCtrl)) != 0) return PcKeys::kCtrl;
  if ((control_keys & kShift) != 0) return PcKeys::kShift;
  return PcKeys::kPlain;
}

// The key word of a typed character: the key's own scan code when the console gives one (the
// physical key, as a national keyboard driver reports it), else the US layout's for ASCII and
// none for the rest. A character code page 437 has not arrives as "?".
uint16_t CharacterWord(uint16_t character, uint16_t scan_code) {
  uint8_t code = 0;
  if (character < 0x80) {
    code = static_cast<uint8_t>(character);
  } else if (!Cp437::FromUnicode(character, code)) {
    return PcKeys::kUnknownCharacter;
  }
  uint16_t scan = scan_code;
  if (scan == 0 || scan > kLastPcScan) {
    scan = character < 0x80 ? static_cast<uint16_t>(PcKeys::AsciiKeyWord(code) >> 8) : 0;
  }
  return static_cast<uint16_t>(scan << 8 | code);
}

// The one key word of a pressed key; 0 for none.
uint16_t PressedWord(const KeyEvent& event) {
  const uint32_t state = event.control_keys;
  const bool alt = (state & (kLeftAlt | kRightAlt)) != 0;
  const bool ctrl = (state & (kLeftCtrl | kRightCtrl)) != 0;
  // AltGr arrives as Alt with Ctrl and types its character as a plain key.
  const bool alt_graph = alt && ctrl && event.character != 0;
  const bool alt_only = alt && !alt_graph;

  if (IsModifierOnly(event.virtual_key)) return 0;
  // Alt with the keypad's digits composes a character, delivered when Alt is released.
  if (alt_only && !ctrl && IsKeypadKey(event)) return 0;
  // Esc by its key: some consoles give it no character.
  if (event.virtual_key == kVkEscape) {
    return alt_only ? PcKeys::AltKeyWord(PcKeys::kEscape) : PcKeys::kEscape;
  }
  if (event.virtual_key == kVkTab && (alt || ctrl || (state & kShift) != 0)) {
    return PcKeys::ExtendedKeyWord(PcKeys::kBackTab, ModifierOf(state));
  }
  if (event.character == 0) {
    for (const ExtendedRow& row : kExtendedKeys) {
      if (row.virtual_key == event.virtual_key) {
        return PcKeys::ExtendedKeyWord(row.key, ModifierOf(state));
      }
    }
    return 0;
  }
  // The second half of a surrogate pair: its first half already stood for the character.
  if (event.character >= 0xDC00 && event.character <= 0xDFFF) return 0;
  const uint16_t word = CharacterWord(event.character, event.scan_code);
  return alt_only ? PcKeys::AltKeyWord(word) : word;
}

}  // namespace

uint8_t KeyWords(const KeyEvent& event, uint16_t* words, uint8_t capacity) {
  if (capacity == 0) return 0;
  if (!event.key_down) {
    // The character composed with Alt and the keypad: no key of its own, so no scan code.
    if (event.virtual_key == kVkMenu && event.character != 0) {
      uint16_t word = CharacterWord(event.character, 0);
      if (word != PcKeys::kUnknownCharacter) word &= 0x00FF;
      words[0] = word;
      return 1;
    }
    return 0;
  }
  const uint16_t word = PressedWord(event);
  if (word == 0) return 0;
  const uint16_t repeat = event.repeat_count == 0 ? 1 : event.repeat_count;
  const uint8_t count = repeat < capacity ? static_cast<uint8_t>(repeat) : capacity;
  for (uint8_t i = 0; i < count; ++i) words[i] = word;
  return count;
}

}  // namespace ConsoleKeys
