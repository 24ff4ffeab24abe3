// The key stream and decoder on arbitrary bytes, with the fake clock, typing into a PC.
//
// Input: a flags byte, a split seed byte, then the terminal's bytes. Flags bit 0: UTF-8;
// bits 1-2: what the bytes are made into: 0 as they are; 1 one CSI sequence that is no key
// (ESC [, the bytes made parameter and intermediate bytes, final "y"); 2 one OSC string
// (ESC ], the bytes kept to what belongs to a string, controls too, BEL); 3 the same as 2 but
// ended by ST. Bit 3: repeat the body past the stream's buffer.
//
// Invariants: no crash, hang or undefined behaviour; every key is a key word the PC's key
// tables make; the same keys however the bytes are split, as long as no time passes; a
// complete or over-long sequence or string yields no key at all.
#include <stddef.h>
#include <stdint.h>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "platform/shared/pc/cp437.h"
#include "platform/shared/pc/pc_keys.h"
#include "platform/shared/pc/pc_model.h"
#include "platform/shared/terminal_protocol/key_stream.h"

namespace {

// Every key word the tables can give: ASCII, the extended keys with each modifier, the Alt
// forms of all of them, the keypad, and the code page 437 glyphs without a key of their own.
std::set<uint16_t> KnownKeyWords() {
  std::set<uint16_t> words;
  for (uint8_t ascii = 0; ascii < 128; ++ascii) words.insert(PcKeys::AsciiKeyWord(ascii));
  for (int key = 0; key < PcKeys::kExtendedCount; ++key) {
    for (int modifier = 0; modifier < PcKeys::kModifierCount; ++modifier) {
      words.insert(PcKeys::ExtendedKeyWord(static_cast<PcKeys::Extended>(key),
                                           static_cast<PcKeys::Modifier>(modifier)));
    }
  }
  for (uint16_t word : {PcKeys::kKeypadStar, PcKeys::kKeypadMinus, PcKeys::kKeypadPlus,
                        PcKeys::kKeypadPoint, PcKeys::kKeypadSlash, PcKeys::kUnknownCharacter}) {
    words.insert(word);
  }
  for (uint16_t word : PcKeys::kKeypadDigits) words.insert(word);
  // Code 127's glyph (the house) and codes 128-255 typed as characters: scan code 0.
  for (uint16_t code = 0x7F; code <= 0xFF; ++code) words.insert(code);
  std::set<uint16_t> alt;
  for (uint16_t word : words) {
    const uint16_t with_alt = PcKeys::AltKeyWord(word);
    if (with_alt != 0) alt.insert(with_alt);
  }
  words.insert(alt.begin(), alt.end());
  return words;
}

struct Result {
  std::vector<uint16_t> keys;
  size_t lost;
  bool break_seen;
};

// Feeds `bytes` in the pieces that `cuts` gives (sizes; 0 means the rest), all at one time.
Result Run(const std::string& bytes, bool utf8, const std::vector<size_t>& cuts) {
  static PcModel::State pc;
  PcModel::Attach(pc);
  PcModel::PowerOn();
  PcModel::ArmBreak();
  KeyStream::Reset(utf8, KeyStream::kDefaultEscapeDelayMs);
  size_t fed = 0;
  for (size_t cut : cuts) {
    if (fed == bytes.size()) break;
    const size_t piece = cut == 0 || cut > bytes.size() - fed ? bytes.size() - fed : cut;
    KeyStream::Feed(reinterpret_cast<const uint8_t*>(bytes.data()) + fed, piece, 1000);
    KeyStream::Expire(1000);  // no time passes: nothing may expire
    fed += piece;
  }
  if (fed < bytes.size()) {
    KeyStream::Feed(reinterpret_cast<const uint8_t*>(bytes.data()) + fed, bytes.size() - fed, 1000);
  }
  Result result{{}, KeyStream::KeysLost(), KeyStream::BreakSeen()};
  uint16_t word = 0;
  if (result.break_seen) PcModel::TakeKeyWord(word);  // the break's 0, ahead of the keys
  while (PcModel::TakeKeyWord(word)) result.keys.push_back(word);
  return result;
}

[[noreturn]] void Fail(const char* what, const std::string& bytes) {
  std::fprintf(stderr, "key stream: %s (%zu bytes)\n", what, bytes.size());
  std::abort();
}

// Every byte but those that end a string (BEL, CAN, SUB), may end it (ESC) or break it (the
// break byte): the other controls belong to it, as to a DEC terminal's string.
bool BelongsToString(uint8_t byte) {
  return byte != 0x1B && byte != 0x07 && byte != 0x18 && byte != 0x1A && byte != 0x1C;
}

std::string Shape(uint8_t flags, const uint8_t* data, size_t size) {
  std::string body;
  const int form = (flags >> 1) & 3;
  for (size_t i = 0; i < size; ++i) {
    const uint8_t byte = data[i];
    if (form == 0) body += static_cast<char>(byte);
    if (form == 1) body += static_cast<char>(0x20 + byte % 0x20);  // 20h-3Fh
    if (form >= 2 && BelongsToString(byte)) body += static_cast<char>(byte);
  }
  if ((flags & 8) != 0 && !body.empty()) {
    while (body.size() <= KeyStream::kPendingCapacity) body += body;
  }
  if (form == 1) {
    // Parameter bytes must come before intermediate bytes.
    std::string parameters, intermediates;
    for (char c : body) (static_cast<uint8_t>(c) >= 0x30 ? parameters : intermediates) += c;
    // A "$" straight after digits would be rxvt's key form; a space before it keeps the
    // sequence an ordinary one, whose final byte "y" makes no key.
    if (!intermediates.empty() && intermediates[0] == '$') intermediates.insert(0, " ");
    return "\x1b[" + parameters + intermediates + "y";
  }
  if (form == 2) return "\x1b]" + body + "\x07";
  if (form == 3) return "\x1b]" + body + "\x1b\\";
  return body;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::set<uint16_t> known = KnownKeyWords();
  if (size < 2) return 0;
  const uint8_t flags = data[0];
  const bool utf8 = (flags & 1) != 0;
  const std::string bytes = Shape(flags, data + 2, size - 2);

  const Result whole = Run(bytes, utf8, {0});
  std::vector<size_t> cuts;
  uint32_t state = 0x2545F491u ^ data[1];
  for (size_t total = 0; total < bytes.size();) {
    state = state * 1103515245u + 12345u;
    const size_t cut = 1 + (state >> 16) % 700;
    cuts.push_back(cut);
    total += cut;
  }
  const Result split = Run(bytes, utf8, cuts);
  const Result one_by_one = Run(bytes, utf8, std::vector<size_t>(bytes.size(), 1));

  for (uint16_t key : whole.keys) {
    if (known.count(key) == 0) Fail("a key word that no table makes", bytes);
  }
  if (split.keys != whole.keys || split.lost != whole.lost || split.break_seen != whole.break_seen)
    Fail("other keys when split", bytes);
  if (one_by_one.keys != whole.keys || one_by_one.break_seen != whole.break_seen)
    Fail("other keys byte by byte", bytes);
  if (((flags >> 1) & 3) != 0 && (!whole.keys.empty() || whole.lost != 0 || whole.break_seen))
    Fail("a complete sequence or string made a key", bytes);
  return 0;
}
