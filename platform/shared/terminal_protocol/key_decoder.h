// The terminal's key decoder: bytes in, one BIOS key word out.
//
// Pure: it looks at the bytes it is given and nothing else. The caller owns the clock and
// decides what a pending Esc or an unfinished sequence becomes when no more bytes come.
//
// The model it follows: the DEC ANSI parser's state machine (Paul Flo Williams, "A parser for
// DEC's ANSI-compatible video terminals", https://vt100.net/emu/dec_ansi_parser), run on what
// the keyboard side of a terminal sends. A sequence is read to its final byte; one that
// breaks the form on the way (a parameter byte after an intermediate, a private marker after
// a parameter) is ignored whole up to its final byte, as the parser's csi_ignore state does;
// a control string (OSC, DCS) is ignored up to its terminator (ST in its 7-bit or 8-bit
// form, or BEL), the C0 controls in it too.
// C1 CSI and SS3 (9Bh and 8Fh, C2 9B and C2 8F in UTF-8) are their 7-bit forms.
// Where it departs from the model, and why:
// - A C0 control or DEL inside a CSI or SS3 sequence ends it unfinished and is read as the
//   key it is, where the parser would execute it and go on: no terminal puts one inside a
//   key's sequence, so one that comes was typed (Ctrl-C, Backspace, the break key).
// - The break byte (Ctrl-\) ends a string too, so that the break always counts.
// - ":" is a sub-parameter separator (ECMA-48 5.4.2, the kitty protocol), not csi_ignore.
// - ESC X, ESC ^ and ESC _ (SOS, PM, APC) are Alt keys: the program asks for no such string.
// - Time: an Esc alone is the Esc key once the Esc delay passes; ESC P and ESC ] followed
//   by nothing within it are the Alt keys they are typed as (DecodeTimedOut): the program
//   asks for no string but a start-up answer (which the key stream knows), so a string that
//   comes is a burst, and an introducer alone was typed. Keys typed after it at human speed
//   are keys; a string in one burst, of any length, is none.
//
// The sequences it knows:
// - their form (parameter, intermediate and final bytes; control strings): ECMA-48,
//   sections 5.3, 5.4 and 5.6,
//   https://ecma-international.org/publications-and-standards/standards/ecma-48/
// - the keys and their modifier parameter: xterm's "PC-Style Function Keys" and "VT220-Style
//   Function Keys", and its modifyOtherKeys forms (CSI 27 ; modifiers ; code ~ and
//   CSI code ; modifiers u), https://invisible-island.net/xterm/ctlseqs/ctlseqs.html
// - rxvt's forms: "Key Codes" in https://manpages.debian.org/rxvt-unicode/urxvt.7.en.html
// - st's Ins outside the keypad's application mode (CSI 4 h, the insert mode's own
//   sequence); its Del there (CSI P) stays F1, as other terminals send it: the program turns
//   that mode on, in which st sends CSI 2 ~ and CSI 3 ~
// - the kitty keyboard protocol's CSI u keys (kitty_keys.h)
// - mouse reports, no key: xterm's X10 and normal tracking (CSI M and three bytes of any
//   value), urxvt's and SGR's; a terminal left tracking by a program that crashed sends them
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
// knows whether more bytes follow in time. `kitty_keys`: the terminal reports keys by the
// kitty keyboard protocol (CSI code ; modifiers u, Esc as CSI 27 u); otherwise only
// modifyOtherKeys' CSI code ; modifiers u is a key (with its modifier parameter).
// Pre: length > 0.
Decoded Decode(const uint8_t* bytes, size_t length, bool utf8, bool kitty_keys = false);

// What bytes that Decode answered kNeedMore for are once no more come in time: a lone Esc
// the Esc key, ESC [ n $ rxvt's Shift form of key n, a string's introducer alone (ESC P,
// ESC ]) the Alt key it is typed as, anything else nothing (kNothing); all of them consumed.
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
// whether it is ST (likewise a C2 in UTF-8). `utf8` as for Decode.
size_t SwallowRest(Framing& framing, const uint8_t* bytes, size_t length, bool utf8);

}  // namespace KeyDecoder
