#include "platform/shared/pc/web_keys.h"

#include "platform/shared/pc/cp437.h"
#include "platform/shared/pc/pc_keys.h"

namespace WebKeys {
namespace {

constexpr uint8_t kFirstPrintable = 0x20;
constexpr uint8_t kDelete = 0x7F;
constexpr uint32_t kAsciiEnd = 0x80;

// The Ctrl forms of the control keys that have one on the enhanced keyboard.
struct ControlForm {
  uint8_t ascii;
  uint16_t with_ctrl;
};
constexpr ControlForm kCtrlForms[] = {
    {0x08, 0x0E7F},  // Ctrl-Backspace
    {0x0D, 0x1C0A},  // Ctrl-Enter
};

uint16_t ScanOnly(uint16_t key_word) { return static_cast<uint16_t>(key_word & 0xFF00); }

PcKeys::Modifier ModifierOf(uint32_t modifiers) {
  if ((modifiers & kAltBit) != 0) return PcKeys::kAlt;
  if ((modifiers & kCtrlBit) != 0) return PcKeys::kCtrl;
  if ((modifiers & kShiftBit) != 0) return PcKeys::kShift;
  return PcKeys::kPlain;
}

uint16_t ControlKeyWord(uint8_t ascii, uint32_t modifiers) {
  const uint16_t plain = PcKeys::AsciiKeyWord(ascii);
  const bool tab = ascii == '\t';
  switch (ModifierOf(modifiers)) {
    case PcKeys::kAlt:
      return PcKeys::AltKeyWord(plain);
    case PcKeys::kCtrl:
      if (tab) return PcKeys::ExtendedKeyWord(PcKeys::kBackTab, PcKeys::kCtrl);
      for (const ControlForm& form : kCtrlForms) {
        if (form.ascii == ascii) return form.with_ctrl;
      }
      return plain;
    case PcKeys::kShift:
      return tab ? PcKeys::ExtendedKeyWord(PcKeys::kBackTab, PcKeys::kShift) : plain;
    default:
      return plain;
  }
}

// Ctrl with a key of the 40h-7Fh columns gives its control code with the key's scan code
// (Ctrl-M is 320Dh, not Enter's 1C0Dh); Ctrl-@ has no character code. Others have none.
uint16_t CtrlKeyWord(uint32_t code_point) {
  if (code_point < 0x40 || code_point >= kDelete) return 0;
  const uint8_t ascii = static_cast<uint8_t>(code_point);
  if (ascii == '@') return PcKeys::AsciiKeyWord(0);
  return static_cast<uint16_t>(ScanOnly(PcKeys::AsciiKeyWord(ascii)) | (ascii & 0x1F));
}

// A typed character: ASCII by its key, any other glyph of code page 437 with scan code 0 as
// the keypad's Alt-number gives it. The glyphs of codes 1 to 31 and characters without a
// form arrive as "?", so that a typed glyph never acts as Esc, Enter or Ctrl-C.
uint16_t TypedKeyWord(uint32_t code_point) {
  if (code_point >= kFirstPrintable && code_point < kDelete) {
    return PcKeys::AsciiKeyWord(static_cast<uint8_t>(code_point));
  }
  uint8_t code = 0;
  if (!Cp437::FromUnicode(code_point, code) || code < kFirstPrintable) {
    return PcKeys::kUnknownCharacter;
  }
  return code;
}

// The keypad's own key words (with Num Lock); with Ctrl or Alt the page leaves the key alone.
uint16_t KeypadKeyWord(uint32_t ascii, uint32_t modifiers) {
  if ((modifiers & (kCtrlBit | kAltBit)) != 0) return 0;
  if (ascii >= '0' && ascii <= '9') return PcKeys::kKeypadDigits[ascii - '0'];
  constexpr struct {
    uint8_t ascii;
    uint16_t key_word;
  } kOthers[] = {{'*', PcKeys::kKeypadStar},
                 {'-', PcKeys::kKeypadMinus},
                 {'+', PcKeys::kKeypadPlus},
                 {'.', PcKeys::kKeypadPoint},
                 {'/', PcKeys::kKeypadSlash}};
  for (const auto& other : kOthers) {
    if (other.ascii == ascii) return other.key_word;
  }
  return 0;
}

}  // namespace

uint16_t KeyWordOf(uint32_t kind, uint32_t value, uint32_t modifiers) {
  switch (kind) {
    case kControl:
      return value < kFirstPrintable ? ControlKeyWord(static_cast<uint8_t>(value), modifiers) : 0;
    case kKeypad:
      return KeypadKeyWord(value, modifiers);
    case kExtended:
      if (value >= PcKeys::kExtendedCount) return 0;
      return PcKeys::ExtendedKeyWord(static_cast<PcKeys::Extended>(value), ModifierOf(modifiers));
    case kCharacter: {
      const bool ctrl = (modifiers & kCtrlBit) != 0;
      const bool alt = (modifiers & kAltBit) != 0;
      // Ctrl and Alt together are AltGr on many layouts: the character it typed counts.
      if (ctrl && !alt) return CtrlKeyWord(value);
      if (alt && !ctrl) {
        return value < kAsciiEnd && value >= kFirstPrintable
                   ? PcKeys::AltKeyWord(PcKeys::AsciiKeyWord(static_cast<uint8_t>(value)))
                   : 0;
      }
      return TypedKeyWord(value);
    }
    default:
      return 0;
  }
}

}  // namespace WebKeys
