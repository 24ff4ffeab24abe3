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

}  // namespace KeyDecoder
