#include "platform/shared/terminal_protocol/key_decoder.h"

#include "platform/shared/pc/cp437.h"
#include "platform/shared/pc/pc_keys.h"
#include "platform/shared/terminal_protocol/kitty_keys.h"

namespace KeyDecoder {
namespace {

using PcKeys::Extended;
using PcKeys::Modifier;

constexpr uint8_t kEsc = 0x1B;
constexpr uint8_t kBreakByte = 0x1C;  // Ctrl-\ .
constexpr uint8_t kBel = 0x07;
constexpr uint8_t kCancel = 0x18;
constexpr uint8_t kSubstitute = 0x1A;
constexpr uint8_t kCsi8 = 0x9B;  // CSI and SS3 as C1 controls
constexpr uint8_t kSs38 = 0x8F;
constexpr uint8_t kUtf8C1Lead = 0xC2;  // C2 80 to C2 9F: the C1 controls in UTF-8
constexpr uint8_t kFirstFinal = 0x20;  // SS3 Space is the lowest final byte that occurs
constexpr uint8_t kLastFinal = 0x7E;

Decoded Key(size_t consumed, uint16_t key_word) {
  return Decoded{kKey, static_cast<uint16_t>(consumed), key_word};
}
Decoded Nothing(size_t consumed) { return Decoded{kNothing, static_cast<uint16_t>(consumed), 0}; }
constexpr Decoded kNeedMoreBytes{kNeedMore, 0, 0};

// ---- What a final byte means ---------------------------------------------------------------

enum FinalKind : uint8_t {
  kNoKey,         // swallowed
  kExtendedKey,   // `key`, with the modifier from the parameters unless `fixed`
  kTildeKey,      // the key numbered by the first parameter (kTildeKeys), modifier as above
  kWordKey,       // the key word `word`
  kCursorReport,  // F3 when the first parameter is 1 or absent, else a reply: swallowed
  kInsertMode     // CSI 4 h (set the insert mode): st's Ins outside the keypad mode
};

struct Final {
  FinalKind kind;
  Extended key;
  bool fixed;
  Modifier modifier;
  uint16_t word;
};

struct FinalRow {
  uint8_t final_byte;
  Final meaning;
};

constexpr Final Ext(Extended key) { return Final{kExtendedKey, key, false, PcKeys::kPlain, 0}; }
constexpr Final ExtWith(Extended key, Modifier modifier) {
  return Final{kExtendedKey, key, true, modifier, 0};
}
constexpr Final Tilde() { return Final{kTildeKey, PcKeys::kHome, false, PcKeys::kPlain, 0}; }
constexpr Final TildeWith(Modifier modifier) {
  return Final{kTildeKey, PcKeys::kHome, true, modifier, 0};
}
constexpr Final Word(uint16_t word) {
  return Final{kWordKey, PcKeys::kHome, false, PcKeys::kPlain, word};
}

// CSI finals: xterm (ESC [ A), vt220 (ESC [ 2 ~), rxvt (ESC [ 2 ^, ESC [ 2 $, ESC [ a).
// https://invisible-island.net/xterm/ctlseqs/ctlseqs.html#h2-PC-Style-Function-Keys
constexpr FinalRow kCsiRows[] = {
    {'A', Ext(PcKeys::kUp)},
    {'B', Ext(PcKeys::kDown)},
    {'C', Ext(PcKeys::kRight)},
    {'D', Ext(PcKeys::kLeft)},
    {'F', Ext(PcKeys::kEnd)},
    {'H', Ext(PcKeys::kHome)},
    {'P', Ext(PcKeys::kF1)},
    {'Q', Ext(PcKeys::kF2)},
    {'R', Final{kCursorReport, PcKeys::kF3, false, PcKeys::kPlain, 0}},
    {'S', Ext(PcKeys::kF4)},
    {'Z', Ext(PcKeys::kBackTab)},
    {'a', ExtWith(PcKeys::kUp, PcKeys::kShift)},
    {'b', ExtWith(PcKeys::kDown, PcKeys::kShift)},
    {'c', ExtWith(PcKeys::kRight, PcKeys::kShift)},
    {'d', ExtWith(PcKeys::kLeft, PcKeys::kShift)},
    {'~', Tilde()},
    {'$', TildeWith(PcKeys::kShift)},
    {'^', TildeWith(PcKeys::kCtrl)},
    {'@', TildeWith(PcKeys::kCtrl)},
    {'h', Final{kInsertMode, PcKeys::kInsert, false, PcKeys::kPlain, 0}},
};

// SS3 finals: cursor keys in application mode, F1-F4, the keypad in application mode
// (as the PC's keypad keys), rxvt's Ctrl-arrows.
// https://invisible-island.net/xterm/ctlseqs/ctlseqs.html#h3-The-Alternate-Keypad
constexpr FinalRow kSs3Rows[] = {
    {'A', Ext(PcKeys::kUp)},
    {'B', Ext(PcKeys::kDown)},
    {'C', Ext(PcKeys::kRight)},
    {'D', Ext(PcKeys::kLeft)},
    {'F', Ext(PcKeys::kEnd)},
    {'H', Ext(PcKeys::kHome)},
    {'P', Ext(PcKeys::kF1)},
    {'Q', Ext(PcKeys::kF2)},
    {'R', Ext(PcKeys::kF3)},
    {'S', Ext(PcKeys::kF4)},
    {'a', ExtWith(PcKeys::kUp, PcKeys::kCtrl)},
    {'b', ExtWith(PcKeys::kDown, PcKeys::kCtrl)},
    {'c', ExtWith(PcKeys::kRight, PcKeys::kCtrl)},
    {'d', ExtWith(PcKeys::kLeft, PcKeys::kCtrl)},
    {'M', Word(PcKeys::kEnter)},
    {'I', Word(PcKeys::kTab)},
    {' ', Word(PcKeys::kSpace)},
    {'X', Word(0x0D3D)},  // = (the PC's keypad has none: the main block's)
    {'j', Word(PcKeys::kKeypadStar)},
    {'k', Word(PcKeys::kKeypadPlus)},
    {'l', Word(0x332C)},  // , (likewise)
    {'m', Word(PcKeys::kKeypadMinus)},
    {'n', Word(PcKeys::kKeypadPoint)},
    {'o', Word(PcKeys::kKeypadSlash)},
    {'p', Word(PcKeys::kKeypadDigits[0])},
    {'q', Word(PcKeys::kKeypadDigits[1])},
    {'r', Word(PcKeys::kKeypadDigits[2])},
    {'s', Word(PcKeys::kKeypadDigits[3])},
    {'t', Word(PcKeys::kKeypadDigits[4])},
    {'u', Word(PcKeys::kKeypadDigits[5])},
    {'v', Word(PcKeys::kKeypadDigits[6])},
    {'w', Word(PcKeys::kKeypadDigits[7])},
    {'x', Word(PcKeys::kKeypadDigits[8])},
    {'y', Word(PcKeys::kKeypadDigits[9])},
};

constexpr size_t kFinalCount = kLastFinal - kFirstFinal + 1;

struct FinalTable {
  Final meaning[kFinalCount];
};

template <size_t N>
constexpr FinalTable IndexByFinal(const FinalRow (&rows)[N]) {
  FinalTable table{};
  for (size_t i = 0; i < kFinalCount; ++i) {
    table.meaning[i] = Final{kNoKey, PcKeys::kHome, false, PcKeys::kPlain, 0};
  }
  for (const FinalRow& row : rows) table.meaning[row.final_byte - kFirstFinal] = row.meaning;
  return table;
}

constexpr FinalTable kCsiFinals = IndexByFinal(kCsiRows);
constexpr FinalTable kSs3Finals = IndexByFinal(kSs3Rows);

// ESC [ n ~ : the editing and function keys by number (1 and 4 from the Linux console,
// 7 and 8 from rxvt); kNone where a number names no key.
constexpr Extended kNone = PcKeys::kExtendedCount;
constexpr Extended kTildeKeys[] = {
    kNone,           PcKeys::kHome,   PcKeys::kInsert,
    PcKeys::kDelete,  // 0-3
    PcKeys::kEnd,    PcKeys::kPageUp, PcKeys::kPageDown,
    PcKeys::kHome,  // 4-7
    PcKeys::kEnd,    kNone,           kNone,
    PcKeys::kF1,  // 8-11
    PcKeys::kF2,     PcKeys::kF3,     PcKeys::kF4,
    PcKeys::kF5,  // 12-15
    kNone,           PcKeys::kF6,     PcKeys::kF7,
    PcKeys::kF8,  // 16-19
    PcKeys::kF9,     PcKeys::kF10,    kNone,
    PcKeys::kF11,  // 20-23
    PcKeys::kF12,  // 24
};
constexpr size_t kTildeKeyCount = sizeof(kTildeKeys) / sizeof(kTildeKeys[0]);
static_assert(kTildeKeyCount == 25, "ESC [ 24 ~ (F12) is the highest key number");

Extended TildeKey(uint32_t number) { return number < kTildeKeyCount ? kTildeKeys[number] : kNone; }

// xterm's modifier parameter: 1 + (1 Shift, 2 Alt, 4 Ctrl, 8 Meta). Alt or Meta wins.
Modifier ModifierOf(uint32_t parameter) {
  if (parameter < 2) return PcKeys::kPlain;
  const uint32_t bits = parameter - 1;
  if (bits & 0x0A) return PcKeys::kAlt;
  if (bits & 0x04) return PcKeys::kCtrl;
  if (bits & 0x01) return PcKeys::kShift;
  return PcKeys::kPlain;
}

// ---- Parameters ----------------------------------------------------------------------------

constexpr size_t kMaxParameters = 4;
constexpr uint32_t kParameterCap = 65535;

struct Parameters {
  uint32_t value[kMaxParameters];
  size_t count;
};

// The numbers of a parameter string such as "1;5" (sub-parameters after ':' are ignored).
Parameters ParseParameters(const uint8_t* bytes, size_t length) {
  Parameters parameters{};
  if (length == 0) return parameters;
  parameters.count = 1;
  bool in_subparameter = false;
  for (size_t i = 0; i < length; ++i) {
    const uint8_t byte = bytes[i];
    if (byte == ';') {
      in_subparameter = false;
      if (parameters.count == kMaxParameters) break;
      ++parameters.count;
    } else if (byte == ':') {
      in_subparameter = true;
    } else if (byte >= '0' && byte <= '9' && !in_subparameter) {
      uint32_t& value = parameters.value[parameters.count - 1];
      value = value * 10 + (byte - '0');
      if (value > kParameterCap) value = kParameterCap;
    }
  }
  return parameters;
}

Decoded KeyOfFinal(const Final& meaning, const Parameters& parameters, size_t consumed, bool ss3) {
  // SS3 sequences carry the modifier as their only or last parameter (ESC O 5 A).
  const uint32_t modifier_parameter =
      ss3 ? (parameters.count > 0 ? parameters.value[parameters.count - 1] : 0)
          : (parameters.count > 1 ? parameters.value[1] : 0);
  const Modifier modifier = meaning.fixed ? meaning.modifier : ModifierOf(modifier_parameter);
  switch (meaning.kind) {
    case kExtendedKey:
      return Key(consumed, PcKeys::ExtendedKeyWord(meaning.key, modifier));
    case kTildeKey: {
      const Extended key = TildeKey(parameters.count > 0 ? parameters.value[0] : 0);
      if (key == kNone) return Nothing(consumed);
      return Key(consumed, PcKeys::ExtendedKeyWord(key, modifier));
    }
    case kWordKey:
      return Key(consumed, meaning.word);
    case kCursorReport:
      if (parameters.count > 0 && parameters.value[0] != 1) return Nothing(consumed);
      return Key(consumed, PcKeys::ExtendedKeyWord(meaning.key, modifier));
    case kInsertMode:
      if (parameters.count != 1 || parameters.value[0] != 4) return Nothing(consumed);
      return Key(consumed, PcKeys::ExtendedKeyWord(meaning.key, PcKeys::kPlain));
    case kNoKey:
      break;
  }
  return Nothing(consumed);
}

// ---- Sequences -----------------------------------------------------------------------------

bool IsParameterByte(uint8_t byte) { return byte >= 0x30 && byte <= 0x3F; }
bool IsIntermediateByte(uint8_t byte) { return byte >= 0x20 && byte <= 0x2F; }
bool IsCsiFinalByte(uint8_t byte) { return byte >= 0x40 && byte <= kLastFinal; }

// ESC [ digits $ : rxvt's Shift form of key number digits, when `dollar` indexes the "$" and
// the digits start at `start`.
bool IsRxvtDollarStart(const uint8_t* bytes, size_t start, size_t dollar, bool private_marker,
                       bool digits_only) {
  return bytes[dollar] == '$' && !private_marker && digits_only && dollar > start;
}

Decoded RxvtDollarKey(const uint8_t* bytes, size_t start, size_t dollar) {
  return KeyOfFinal(kCsiFinals.meaning['$' - kFirstFinal],
                    ParseParameters(bytes + start, dollar - start), dollar + 1, false);
}

Decoded DecodeAt(const uint8_t* bytes, size_t length, bool utf8, bool kitty_keys, bool alt_allowed);

// A key by its code and modifier parameter (the kitty protocol's CSI code ; modifiers u,
// xterm's modifyOtherKeys forms): the key as its legacy form decodes, `consumed` bytes long.
Decoded CodedKey(uint32_t code, uint32_t modifiers, size_t consumed, bool utf8) {
  const KittyKeys::Legacy legacy = KittyKeys::Translate(code, modifiers, utf8);
  if (legacy.length == 0) {
    return legacy.key_word == 0 ? Nothing(consumed) : Key(consumed, legacy.key_word);
  }
  const Decoded decoded = DecodeAt(legacy.bytes, legacy.length, utf8, false, true);
  if (decoded.outcome == kNeedMore || decoded.outcome == kNothing) return Nothing(consumed);
  return Decoded{decoded.outcome, static_cast<uint16_t>(consumed), decoded.key_word};
}

// CSI code ; modifiers u, and xterm's modifyOtherKeys form CSI 27 ; modifiers ; code ~.
// Without the kitty protocol only a form with its modifier parameter is a key: that is how
// modifyOtherKeys sends it.
Decoded CodedKeyOfCsi(const Parameters& parameters, uint8_t final_byte, size_t consumed, bool utf8,
                      bool kitty_keys) {
  if (final_byte == 'u') {
    if (parameters.count == 0 || (!kitty_keys && parameters.count < 2)) return Nothing(consumed);
    return CodedKey(parameters.value[0], parameters.count > 1 ? parameters.value[1] : 1, consumed,
                    utf8);
  }
  return CodedKey(parameters.value[2], parameters.value[1], consumed, utf8);
}

bool IsModifyOtherKeysTilde(const Parameters& parameters, uint8_t final_byte) {
  constexpr uint32_t kModifyOtherKeys = 27;
  return final_byte == '~' && parameters.count == 3 && parameters.value[0] == kModifyOtherKeys;
}

// CSI ... : parameters, intermediates, one final byte (ECMA-48, 5.4), the parameters from
// `start` (after ESC [, 9Bh or C2 9B). A byte that cannot be part of the sequence ends it
// unfinished: the bytes before it are dropped and it is decoded afresh. A sequence out of
// form (a parameter byte after an intermediate, a private marker after a parameter) runs on
// to its final byte and is no key, as the DEC parser's csi_ignore.
Decoded DecodeCsi(const uint8_t* bytes, size_t length, size_t start, bool utf8, bool kitty_keys) {
  size_t i = start;
  if (i == length) return kNeedMoreBytes;
  if (bytes[i] == '[') {  // The Linux console's F1-F5: ESC [ [ A to ESC [ [ E.
    if (length < i + 2) return kNeedMoreBytes;
    const uint8_t letter = bytes[i + 1];
    if (letter >= 'A' && letter <= 'E') {
      return Key(i + 2, PcKeys::ExtendedKeyWord(static_cast<Extended>(PcKeys::kF1 + (letter - 'A')),
                                                PcKeys::kPlain));
    }
    return IsCsiFinalByte(letter) ? Nothing(i + 2) : Nothing(i + 1);
  }
  // X10 and normal mouse tracking's report, CSI M Cb Cx Cy: its three bytes are no
  // characters, whatever they are. A terminal left tracking by a program that crashed sends
  // one per click; urxvt's form (CSI Cb ; Cx ; Cy M) and SGR's (CSI < ... M) are sequences of
  // the usual form, which name no key.
  if (bytes[i] == 'M') {
    constexpr size_t kMouseReport = 4;  // M and its three bytes
    return length < i + kMouseReport ? kNeedMoreBytes : Nothing(i + kMouseReport);
  }
  const bool private_marker = bytes[i] >= '<' && bytes[i] <= '?';
  bool digits_only = true;
  bool out_of_form = false;
  while (i < length && IsParameterByte(bytes[i])) {
    if (bytes[i] > '9') digits_only = false;
    if (i > start && bytes[i] >= '<') out_of_form = true;
    ++i;
  }
  const size_t parameter_end = i;
  // rxvt's Shift forms end in "$", which is otherwise an intermediate byte: ESC [ 1 $ - A is
  // an ordinary sequence that runs on to its final byte, so only the byte after the "$"
  // tells (and when none comes, DecodeTimedOut takes the rxvt form).
  if (i < length && !out_of_form &&
      IsRxvtDollarStart(bytes, start, i, private_marker, digits_only)) {
    if (i + 1 == length) return kNeedMoreBytes;
    if (!IsIntermediateByte(bytes[i + 1])) return RxvtDollarKey(bytes, start, i);
  }
  while (i < length && (IsIntermediateByte(bytes[i]) || IsParameterByte(bytes[i]))) {
    if (IsParameterByte(bytes[i])) out_of_form = true;
    ++i;
  }
  if (i == length) return kNeedMoreBytes;
  if (!IsCsiFinalByte(bytes[i])) return Nothing(i);
  const size_t consumed = i + 1;
  if (out_of_form || private_marker || parameter_end != i) return Nothing(consumed);
  const uint8_t final_byte = bytes[i];
  const Parameters parameters = ParseParameters(bytes + start, parameter_end - start);
  if (final_byte == 'u' || IsModifyOtherKeysTilde(parameters, final_byte)) {
    return CodedKeyOfCsi(parameters, final_byte, consumed, utf8, kitty_keys);
  }
  return KeyOfFinal(kCsiFinals.meaning[final_byte - kFirstFinal], parameters, consumed, false);
}

// SS3 ... : optional parameters, one final byte, from `start` (after ESC O, 8Fh or C2 8F).
Decoded DecodeSs3(const uint8_t* bytes, size_t length, size_t start) {
  size_t i = start;
  while (i < length && IsParameterByte(bytes[i])) ++i;
  if (i == length) return kNeedMoreBytes;
  const uint8_t final_byte = bytes[i];
  if (final_byte != ' ' && !IsCsiFinalByte(final_byte)) return Nothing(i);
  return KeyOfFinal(kSs3Finals.meaning[final_byte - kFirstFinal],
                    ParseParameters(bytes + start, i - start), i + 1, true);
}

// OSC and DCS strings (ECMA-48, 5.6), ended by ST (ESC \) or, as xterm allows, BEL; CAN and
// SUB cancel them; the other controls in them are ignored, as the DEC parser's string states
// do. (ESC X, ESC ^ and ESC _ would start the rarer strings, but are Alt-Shift-X, Alt-^ and
// Alt-_ as typed.)
enum StringByte : uint8_t {
  kInString,    // part of the string: a character or a control
  kEndsString,  // BEL, CAN or SUB, taken with the string
  kCutsString,  // the break byte: the string ends before it, and it is read as the break
  kMaybeSt,     // ESC: ST when a backslash follows, otherwise the start of something else
};

StringByte StringByteOf(uint8_t byte) {
  if (byte == kEsc) return kMaybeSt;
  if (byte == kBel || byte == kCancel || byte == kSubstitute) return kEndsString;
  return byte == kBreakByte ? kCutsString : kInString;
}

// How many bytes from `start` belong to a string, up to `length` when all of them do;
// `ended` tells whether it ends there. A last ESC is left out: only the next byte tells; so
// is a last C2 in UTF-8. ST comes in its 8-bit form too (9Ch, C2 9C in UTF-8), as the reply
// reader takes it: the two end a string at the same byte.
size_t StringExtent(const uint8_t* bytes, size_t start, size_t length, bool utf8, bool& ended) {
  constexpr uint8_t kSt8 = 0x9C;
  ended = true;
  for (size_t i = start; i < length; ++i) {
    if (!utf8 && bytes[i] == kSt8) return i + 1;
    if (utf8 && bytes[i] == kUtf8C1Lead) {
      if (i + 1 == length) {
        ended = false;
        return i;
      }
      if (bytes[i + 1] == kSt8) return i + 2;
    }
    switch (StringByteOf(bytes[i])) {
      case kInString:
        continue;
      case kEndsString:
        return i + 1;
      case kCutsString:
        return i;
      case kMaybeSt:
        if (i + 1 == length) {
          ended = false;
          return i;
        }
        return bytes[i + 1] == '\\' ? i + 2 : i;
    }
  }
  ended = false;
  return length;
}

Decoded DecodeString(const uint8_t* bytes, size_t length, bool utf8) {
  bool ended = false;
  const size_t extent = StringExtent(bytes, 2, length, utf8, ended);
  return ended ? Nothing(extent) : kNeedMoreBytes;
}

bool IsStringIntroducer(uint8_t byte) { return byte == ']' || byte == 'P'; }

// ---- Characters ----------------------------------------------------------------------------

// The glyphs of codes 1 to 31 (an arrow, a heart, a note) would arrive as Esc, Ctrl-C, Enter
// and the other control keys: a typed character never acts as a key, so they count as having
// no form.
Decoded CharacterKey(size_t consumed, uint32_t code_point) {
  constexpr uint8_t kFirstPrintable = 0x20;
  uint8_t code = 0;
  if (code_point >= 0x80 && code_point < 0xA0) return Nothing(consumed);  // C1 controls
  if (!Cp437::FromUnicode(code_point, code) || code < kFirstPrintable) {
    return Key(consumed, PcKeys::kUnknownCharacter);
  }
  if (code < 0x7F) return Key(consumed, PcKeys::AsciiKeyWord(code));
  return Key(consumed, code);  // a glyph typed without a key of its own: scan code 0
}

bool IsContinuation(uint8_t byte) { return (byte & 0xC0) == 0x80; }

// One UTF-8 character; a malformed byte is a character of its own that has no form.
Decoded DecodeUtf8(const uint8_t* bytes, size_t length) {
  const uint8_t lead = bytes[0];
  size_t size = 0;
  uint32_t code_point = 0;
  uint8_t second_low = 0x80, second_high = 0xBF;  // excludes overlong forms and surrogates
  if (lead >= 0xC2 && lead <= 0xDF) {
    size = 2;
    code_point = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    size = 3;
    code_point = lead & 0x0F;
    if (lead == 0xE0) second_low = 0xA0;
    if (lead == 0xED) second_high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    size = 4;
    code_point = lead & 0x07;
    if (lead == 0xF0) second_low = 0x90;
    if (lead == 0xF4) second_high = 0x8F;
  } else {
    return Key(1, PcKeys::kUnknownCharacter);
  }
  for (size_t i = 1; i < size; ++i) {
    if (i == length) return kNeedMoreBytes;
    const uint8_t byte = bytes[i];
    const bool valid = i == 1 ? byte >= second_low && byte <= second_high : IsContinuation(byte);
    if (!valid) return Key(1, PcKeys::kUnknownCharacter);
    code_point = (code_point << 6) | (byte & 0x3F);
  }
  return CharacterKey(size, code_point);
}

// ESC: a sequence, or Alt with the key that follows. Inside an Alt prefix (ESC ESC ...) a
// second ESC that starts no sequence is the Esc key itself.
Decoded DecodeEscape(const uint8_t* bytes, size_t length, bool utf8, bool kitty_keys,
                     bool alt_allowed) {
  if (length == 1) return kNeedMoreBytes;
  const uint8_t introducer = bytes[1];
  if (introducer == '[') return DecodeCsi(bytes, length, 2, utf8, kitty_keys);
  if (introducer == 'O') return DecodeSs3(bytes, length, 2);
  if (IsStringIntroducer(introducer)) return DecodeString(bytes, length, utf8);
  if (!alt_allowed) return Key(1, PcKeys::kEscape);
  const Decoded inner = DecodeAt(bytes + 1, length - 1, utf8, kitty_keys, false);
  switch (inner.outcome) {
    case kNeedMore:
      return kNeedMoreBytes;
    case kBreak:
      return Decoded{kBreak, static_cast<uint16_t>(inner.consumed + 1), 0};
    case kNothing:
      return Nothing(inner.consumed + 1u);
    case kKey:
      break;
  }
  const uint16_t alt = PcKeys::AltKeyWord(inner.key_word);
  return alt == 0 ? Nothing(inner.consumed + 1u) : Key(inner.consumed + 1u, alt);
}

// How many bytes a C1 CSI or SS3 takes at the start of `bytes` (`csi` tells which), 0 when
// they begin with neither or too few bytes have come to tell (`length` 1, a C2 lead).
size_t C1Introducer(const uint8_t* bytes, size_t length, bool utf8, bool& csi) {
  const bool two_bytes = utf8 && bytes[0] == kUtf8C1Lead;
  if (utf8 && !two_bytes) return 0;
  if (two_bytes && length < 2) return 0;
  const uint8_t control = two_bytes ? bytes[1] : bytes[0];
  csi = control == kCsi8;
  if (control != kCsi8 && control != kSs38) return 0;
  return two_bytes ? 2 : 1;
}

Decoded DecodeAt(const uint8_t* bytes, size_t length, bool utf8, bool kitty_keys,
                 bool alt_allowed) {
  const uint8_t first = bytes[0];
  if (first == kEsc) return DecodeEscape(bytes, length, utf8, kitty_keys, alt_allowed);
  bool csi = false;
  const size_t c1 = C1Introducer(bytes, length, utf8, csi);
  if (c1 > 0) {
    return csi ? DecodeCsi(bytes, length, c1, utf8, kitty_keys) : DecodeSs3(bytes, length, c1);
  }
  if (first == kBreakByte) return Decoded{kBreak, 1, 0};
  if (first < 0x80) return Key(1, PcKeys::AsciiKeyWord(first));
  if (utf8) return DecodeUtf8(bytes, length);
  return CharacterKey(1, first);  // Latin-1
}

// What one sequence kind lets continue it, for swallowing the rest of one too long to hold.
size_t SwallowCsi(Framing& framing, const uint8_t* bytes, size_t length) {
  for (size_t i = 0; i < length; ++i) {
    const uint8_t byte = bytes[i];
    if (IsParameterByte(byte)) continue;  // after an intermediate: out of form, still its own
    if (IsIntermediateByte(byte)) {
      framing = kFramingCsiIntermediates;
      continue;
    }
    framing = kFramingNone;
    return IsCsiFinalByte(byte) ? i + 1 : i;
  }
  return length;
}

size_t SwallowSs3(Framing& framing, const uint8_t* bytes, size_t length) {
  for (size_t i = 0; i < length; ++i) {
    const uint8_t byte = bytes[i];
    if (IsParameterByte(byte)) continue;
    framing = kFramingNone;
    return byte == ' ' || IsCsiFinalByte(byte) ? i + 1 : i;
  }
  return length;
}

size_t SwallowString(Framing& framing, const uint8_t* bytes, size_t length, bool utf8) {
  bool ended = false;
  const size_t extent = StringExtent(bytes, 0, length, utf8, ended);
  if (ended) framing = kFramingNone;
  return extent;
}

}  // namespace

Decoded Decode(const uint8_t* bytes, size_t length, bool utf8, bool kitty_keys) {
  return DecodeAt(bytes, length, utf8, kitty_keys, true);
}

Unfinished UnfinishedSequence(const uint8_t* bytes, size_t length) {
  // 8-bit CSI and SS3, and in UTF-8 (a lone 9Bh or 8Fh is never unfinished in UTF-8).
  for (int utf8 = 0; utf8 < 2; ++utf8) {
    bool csi = false;
    const size_t c1 = C1Introducer(bytes, length, utf8 != 0, csi);
    if (c1 > 0) {
      return Unfinished{csi ? kFramingCsiParameters : kFramingSs3, static_cast<uint16_t>(c1)};
    }
  }
  const size_t start = length >= 2 && bytes[0] == kEsc && bytes[1] == kEsc ? 1 : 0;  // Alt
  if (length < start + 2 || bytes[start] != kEsc) return Unfinished{kFramingNone, 0};
  const uint8_t introducer = bytes[start + 1];
  Framing framing = kFramingNone;
  if (introducer == '[') framing = kFramingCsiParameters;
  if (introducer == 'O') framing = kFramingSs3;
  if (IsStringIntroducer(introducer)) framing = kFramingString;
  return Unfinished{framing, static_cast<uint16_t>(start + 2)};
}

size_t SwallowRest(Framing& framing, const uint8_t* bytes, size_t length, bool utf8) {
  switch (framing) {
    case kFramingCsiParameters:
    case kFramingCsiIntermediates:
      return SwallowCsi(framing, bytes, length);
    case kFramingSs3:
      return SwallowSs3(framing, bytes, length);
    case kFramingString:
      return SwallowString(framing, bytes, length, utf8);
    case kFramingNone:
      break;
  }
  return 0;
}

Decoded DecodeTimedOut(const uint8_t* bytes, size_t length) {
  if (length == 1 && bytes[0] == kEsc) return Key(1, PcKeys::kEscape);
  // A string's introducer that nothing followed in time: Alt-Shift-P or Alt-] as typed.
  if (length == 2 && bytes[0] == kEsc && IsStringIntroducer(bytes[1])) {
    const uint16_t alt = PcKeys::AltKeyWord(PcKeys::AsciiKeyWord(bytes[1]));
    return alt == 0 ? Nothing(2) : Key(2, alt);
  }
  // ESC [ digits $ : rxvt's Shift form, since no intermediate byte came to continue it.
  if (length > 3 && bytes[0] == kEsc && bytes[1] == '[') {
    size_t i = 2;
    while (i < length && bytes[i] >= '0' && bytes[i] <= '9') ++i;
    if (i + 1 == length && IsRxvtDollarStart(bytes, 2, i, false, true)) {
      return RxvtDollarKey(bytes, 2, i);
    }
  }
  return Nothing(length);
}

}  // namespace KeyDecoder
