// The terminal's key decoder: bytes in, one BIOS key word out.
//
// Pure: it looks at the bytes it is given and nothing else. The caller owns the clock and
// decides what a pending Esc or an unfinished sequence becomes when no more bytes come.
//
// The sequences it knows:
// - their form (parameter, intermediate and final bytes; control strings): ECMA-48,
//   sections 5.4 and 5.6,
//   https://ecma-international.org/publications-and-standards/standards/ecma-48/
// - the keys and their modifier parameter: xterm's "PC-Style Function Keys" and "VT220-Style
//   Function Keys", https://invisible-island.net/xterm/ctlseqs/ctlseqs.html
// - rxvt's forms: "Key Codes" in https://manpages.debian.org/rxvt-unicode/urxvt.7.en.html
#pragma once

#include <stddef.h>
#include <stdint.h>

namespace KeyDecoder {

enum Outcome : uint8_t {
  kKey,       // `consumed` bytes make the key `key_word`
  kBreak,     // `consumed` bytes make the break key (Ctrl-\)
  kNeedMore,  // the bytes begin a key or a sequence that is not complete yet
  kNothing,   // `consumed` bytes make no key: a swallowed sequence or a dropped fragment
};

struct Decoded {
  Outcome outcome;
  uint16_t consumed;
  uint16_t key_word;
};

// Decodes the key at the start of `bytes`. `utf8`: the terminal sends UTF-8 (otherwise
// bytes from 0xA0 on are taken as Latin-1). A lone Esc answers kNeedMore: only the caller
// knows whether more bytes follow in time.
// Pre: length > 0.
Decoded Decode(const uint8_t* bytes, size_t length, bool utf8);

// What bytes that Decode answered kNeedMore for are once no more come in time: a lone Esc
// the Esc key, ESC [ n $ rxvt's Shift form of key n, anything else nothing (kNothing, all
// of them consumed).
Decoded DecodeTimedOut(const uint8_t* bytes, size_t length);

// ---- A sequence too long to hold --------------------------------------------------------
// A caller that cannot hold the bytes of an unfinished sequence any longer swallows the rest
// of it as it comes, whatever its length, so that no byte of it ever becomes a key.

// Where an unfinished sequence stands.
enum Framing : uint8_t {
  kFramingNone,              // in no sequence
  kFramingCsiParameters,     // ESC [ and parameter bytes (30h-3Fh)
  kFramingCsiIntermediates,  // ... and intermediate bytes (20h-2Fh)
  kFramingSs3,               // ESC O and parameter bytes
  kFramingString,            // ESC ] or ESC P and the string so far
};

struct Unfinished {
  Framing framing;
  uint16_t introducer_length;  // the bytes before the content: ESC [, or ESC ESC [ (Alt)
};

// The sequence that `bytes` begin, for bytes that Decode answered kNeedMore for; framing
// kFramingNone for a lone Esc or the start of a character.
Unfinished UnfinishedSequence(const uint8_t* bytes, size_t length);

// How many of `bytes` belong to the rest of a sequence in `framing`. `framing` becomes
// kFramingNone once the sequence has ended: with its final byte or terminator (counted),
// or before a byte that cannot belong to it (not counted: it is read afresh). A string's
// ESC that ends `bytes` is not counted and `framing` stays: only the next byte tells
// whether it is ST.
size_t SwallowRest(Framing& framing, const uint8_t* bytes, size_t length);

}  // namespace KeyDecoder
