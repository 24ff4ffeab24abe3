// The terminal's answers to the program's start-up questions, picked out of what it sends.
//
// - CSI ? u, answered CSI ? flags u: the kitty keyboard protocol's current flags,
//   https://sw.kovidgoyal.net/kitty/keyboard-protocol/#detection-of-support-for-this-protocol
// - CSI c (primary device attributes), answered CSI ? ... c by every terminal of the VT100
//   family, which makes it the end of the exchange; CSI > c (secondary device attributes),
//   answered CSI > type ; version ; ... c: xterm's "Send Device Attributes",
//   https://invisible-island.net/xterm/ctlseqs/ctlseqs.html
//
// Pure: bytes in, the answers and the bytes that were no answer (keys typed meanwhile) out.
#pragma once

#include <stddef.h>
#include <stdint.h>

namespace TerminalReplies {

struct Replies {
  bool kitty_flags_seen;  // the terminal has the kitty keyboard protocol
  uint32_t kitty_flags;
  bool secondary_seen;
  uint32_t terminal_type;  // the first parameter of the secondary attributes
  uint32_t terminal_version;
  bool primary_seen;  // the last answer: nothing more will come
};

// Takes every complete answer out of `bytes[0, length)`, records it in `replies` and closes
// the gap; `length` becomes the number of bytes left, in their order. An answer not complete
// yet stays, so that it can be completed by bytes read later.
void Extract(uint8_t* bytes, size_t& length, Replies& replies);

}  // namespace TerminalReplies
