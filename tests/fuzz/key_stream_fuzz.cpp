// The key stream and decoder on arbitrary bytes, with the fake clock, typing into a PC.
//
// Input: a flags byte, a split seed byte, a time seed byte, then the terminal's bytes. Flags
// bit 0: UTF-8; bits 1-2: what the bytes are made into: 0 as they are; 1 one CSI sequence
// that is no key (ESC [, the bytes made parameter and intermediate bytes, final "y"); 2 one
// OSC string (ESC ], the bytes kept to what belongs to a string, controls too, BEL); 3 the
// same as 2 but ended by ST. Bit 3: repeat the body past the stream's buffer. Bit 4: the
// kitty keyboard protocol on. Bit 5: the start-up answers awaited (none has come), and
// bit 6 with it: a terminal's answers to every question put among the bytes, where the time
// seed says, as they come late.
//
// Invariants: no crash, hang or undefined behaviour; every key is a key word the PC's key
// tables make; the same keys however the bytes are split, as long as no time passes, and
// however they are split in time (pieces apart by less than the Esc delay, the whole within
// a string's time), the timeouts run between the pieces; a complete or over-long sequence or
// string yields no key at all; an answer is never a key: the bytes with the answers among
// them give the keys that they give alone. With bit 7, the pieces also come with pauses of
// up to more than a second, the timeouts run before some and not before others (as when
// bytes are read while a frame waits for room), and a stop discards what is unfinished now
// and then: then only the key words are checked.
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
#include "platform/shared/terminal_protocol/terminal_replies.h"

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

struct Setting {
  bool utf8;
  bool kitty;
  bool awaiting;
};

constexpr uint64_t kStartMs = 1000;
// However the pieces come, they all come within this: less than a string may last.
constexpr uint64_t kSpreadMs = KeyStream::kStringLongestMs - 100;

// A fresh PC and stream in `setting`, the answers awaited from time 0 where they are.
void StartStream(const Setting& setting) {
  static PcModel::State pc;
  PcModel::Attach(pc);
  PcModel::PowerOn();
  PcModel::ArmBreak();
  KeyStream::Reset(setting.utf8, KeyStream::kDefaultEscapeDelayMs);
  KeyStream::SetKittyKeys(setting.kitty);
  if (setting.awaiting) {
    TerminalReplies::Replies none{};
    none.utf8 = setting.utf8;
    KeyStream::AwaitReplies(none, 0);
  }
}

// Feeds `bytes` in the pieces that `cuts` gives (sizes; 0 means the rest), the next piece
// `gap_ms` after the one before (the timeouts run in between, as the terminal program runs
// them when no byte waits), then lets every timeout run out.
Result Run(const std::string& bytes, const Setting& setting, const std::vector<size_t>& cuts,
           uint64_t gap_ms = 0) {
  StartStream(setting);
  uint64_t now_ms = kStartMs;
  size_t fed = 0;
  for (size_t cut : cuts) {
    if (fed == bytes.size()) break;
    const size_t piece = cut == 0 || cut > bytes.size() - fed ? bytes.size() - fed : cut;
    if (fed > 0) {
      now_ms += gap_ms;
      KeyStream::Expire(now_ms - 1);
    }
    KeyStream::Feed(reinterpret_cast<const uint8_t*>(bytes.data()) + fed, piece, now_ms);
    KeyStream::Expire(now_ms);  // the reading gave the time, and no byte waits
    fed += piece;
  }
  if (fed < bytes.size()) {
    KeyStream::Feed(reinterpret_cast<const uint8_t*>(bytes.data()) + fed, bytes.size() - fed,
                    now_ms);
  }
  for (int i = 0; i < 3; ++i) {  // a given-up answer's start, then what it held
    const int64_t until = KeyStream::MsUntilExpiry(now_ms);
    if (until < 0) break;
    now_ms += static_cast<uint64_t>(until);
    KeyStream::Expire(now_ms);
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

// Every byte but those that end a string (BEL, CAN, SUB, ST's 8-bit form 9Ch, alone or after
// C2), may end it (ESC) or break it (the break byte): the other controls belong to it, as to
// a DEC terminal's string.
bool BelongsToString(uint8_t byte) {
  return byte != 0x1B && byte != 0x07 && byte != 0x18 && byte != 0x1A && byte != 0x1C &&
         byte != 0x9C;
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

// A terminal's answers to the start-up questions, every one, in their order.
constexpr const char* kAnswers[] = {
    "\x1b[5;9R",
    "\x1b[5;9R",
    "\x1b[?1u",
    "\x1bP1$r2 q\x1b\\",
    "\x1bP1+r524742\x1b\\",
    "\x1b]12;rgb:cccc/cccc/cccc\x07",
    "\x1b[>41;379;0c",
    "\x1b[?64;1;2;6;22c",
};

// `bytes` with the answers put among them, each at a place the seed picks, in order.
std::string WithAnswers(const std::string& bytes, uint8_t seed) {
  std::string mixed;
  uint32_t state = 0x9E3779B9u ^ seed;
  size_t from = 0;
  for (const char* answer : kAnswers) {
    state = state * 1103515245u + 12345u;
    const size_t left = bytes.size() - from;
    const size_t step = left == 0 ? 0 : (state >> 16) % (left + 1);
    mixed += bytes.substr(from, step);
    mixed += answer;
    from += step;
  }
  return mixed + bytes.substr(from);
}

// The pieces of `cuts`, each after a pause the seed picks (0 to 1,199 ms), the timeouts run
// before it or not, what is unfinished discarded as at a stop now and then.
std::vector<uint16_t> RunWithPauses(const std::string& bytes, const Setting& setting,
                                    const std::vector<size_t>& cuts, uint8_t seed) {
  StartStream(setting);
  uint32_t state = 0x85EBCA6Bu ^ seed;
  uint64_t now_ms = kStartMs;
  size_t fed = 0;
  for (size_t cut : cuts) {
    if (fed == bytes.size()) break;
    state = state * 1103515245u + 12345u;
    now_ms += (state >> 8) % 1200;
    if ((state & 1) != 0) KeyStream::Expire(now_ms);
    if ((state >> 4) % 17 == 0) KeyStream::DiscardUnfinished();
    const size_t piece = cut > bytes.size() - fed ? bytes.size() - fed : cut;
    KeyStream::Feed(reinterpret_cast<const uint8_t*>(bytes.data()) + fed, piece, now_ms);
    fed += piece;
  }
  const int64_t until = KeyStream::MsUntilExpiry(now_ms);
  if (until >= 0) KeyStream::Expire(now_ms + static_cast<uint64_t>(until));
  std::vector<uint16_t> keys;
  uint16_t word = 0;
  while (PcModel::TakeKeyWord(word)) keys.push_back(word);
  return keys;
}

// The pieces for a time seed: sizes 1 to 64.
std::vector<size_t> TimedCuts(const std::string& bytes, uint8_t seed) {
  std::vector<size_t> cuts;
  uint32_t state = 0x68E31DA4u ^ seed;
  for (size_t total = 0; total < bytes.size();) {
    state = state * 1103515245u + 12345u;
    const size_t cut = 1 + (state >> 16) % 64;
    cuts.push_back(cut);
    total += cut;
  }
  return cuts;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::set<uint16_t> known = KnownKeyWords();
  if (size < 3) return 0;
  const uint8_t flags = data[0];
  const Setting setting{(flags & 1) != 0, (flags & 0x10) != 0, (flags & 0x20) != 0};
  const uint8_t time_seed = data[2];
  const std::string typed = Shape(flags, data + 3, size - 3);
  const bool answers = setting.awaiting && (flags & 0x40) != 0;
  const std::string bytes = answers ? WithAnswers(typed, time_seed) : typed;

  const Result whole = Run(bytes, setting, {0});
  std::vector<size_t> cuts;
  uint32_t state = 0x2545F491u ^ data[1];
  for (size_t total = 0; total < bytes.size();) {
    state = state * 1103515245u + 12345u;
    const size_t cut = 1 + (state >> 16) % 700;
    cuts.push_back(cut);
    total += cut;
  }
  const Result split = Run(bytes, setting, cuts);
  const Result one_by_one = Run(bytes, setting, std::vector<size_t>(bytes.size(), 1));
  const std::vector<size_t> timed_cuts = TimedCuts(bytes, time_seed);
  uint64_t gap_ms = timed_cuts.size() > 1 ? kSpreadMs / (timed_cuts.size() - 1) : 0;
  if (gap_ms >= KeyStream::kDefaultEscapeDelayMs) gap_ms = KeyStream::kDefaultEscapeDelayMs - 1;
  const Result timed = Run(bytes, setting, timed_cuts, gap_ms);
  if ((flags & 0x80) != 0) {
    for (uint16_t key : RunWithPauses(bytes, setting, timed_cuts, time_seed)) {
      if (key != 0 && known.count(key) == 0) Fail("a key word that no table makes, paused", bytes);
    }
  }

  for (uint16_t key : whole.keys) {
    if (known.count(key) == 0) Fail("a key word that no table makes", bytes);
  }
  if (split.keys != whole.keys || split.lost != whole.lost || split.break_seen != whole.break_seen)
    Fail("other keys when split", bytes);
  if (one_by_one.keys != whole.keys || one_by_one.break_seen != whole.break_seen)
    Fail("other keys byte by byte", bytes);
  if (timed.keys != whole.keys || timed.break_seen != whole.break_seen) {
    Fail("other keys split in time", bytes);
  }
  // The typed bytes alone, nothing awaited: once every answer has come (they all have, all
  // at once) the stream is as if none had been awaited, and the answers among the bytes
  // change no key. Unless the typed bytes hold answers of their own, taken while the answers
  // are awaited as the terminal's (so that some real ones are not awaited any more).
  const Result alone =
      answers ? Run(typed, Setting{setting.utf8, setting.kitty, false}, {0}) : whole;
  if (answers) {
    Run(typed, setting, {0});
    const TerminalReplies::Replies& taken = KeyStream::RepliesSoFar();
    const bool typed_answers = taken.cursor_reports > 0 || taken.kitty_flags_seen ||
                               taken.cursor_style_seen || taken.direct_colour_seen ||
                               taken.secondary_seen || taken.primary_seen;
    if (!typed_answers && (alone.keys != whole.keys || alone.break_seen != whole.break_seen)) {
      Fail("an answer made a key", bytes);
    }
  }
  if (((flags >> 1) & 3) != 0 && (!alone.keys.empty() || alone.lost != 0 || alone.break_seen)) {
    Fail("a complete sequence or string made a key", typed);
  }
  return 0;
}
