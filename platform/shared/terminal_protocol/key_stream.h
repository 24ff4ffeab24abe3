// The bytes typed on the terminal turned into BIOS key words, typed into the PC's queue
// (PcModel::PushKeyWord) as each is decoded, with the clock that tells a lone Esc from the
// start of a sequence. The break key (Ctrl-\) is the PC's (PcModel::CloseInput).
//
// No terminal here: the caller reads the bytes and passes the time with every call, so the
// timeouts can be driven by a fake clock. Pre: a PC is attached (PcModel::Attach).
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "platform/shared/terminal_protocol/terminal_replies.h"

namespace KeyStream {

constexpr uint32_t kDefaultEscapeDelayMs = 50;
// An unfinished sequence whose last byte is older than this is dropped without a key.
constexpr uint32_t kSequenceTimeoutMs = 500;
// A control string that is no awaited answer ends this long after its first byte at the
// latest, terminator or not: a terminal sends one in one burst, and keys typed after it are
// keys, however closely they follow each other.
constexpr uint32_t kStringLongestMs = 500;
// How long after the start-up questions their answers may still come split after their ESC:
// until then a lone ESC waits as long as an answer's start, not the Esc delay.
constexpr uint32_t kRepliesDueMs = 3000;
// The bytes of one unfinished key or sequence; the rest of a longer sequence or string is
// swallowed as it comes, never decoded into keys.
constexpr size_t kPendingCapacity = 512;

// Empties the stream; the PC's queue stays as it is. `utf8`: the terminal sends UTF-8;
// `escape_delay_ms`: how long an Esc waits for the rest of a key before it is the Esc key.
void Reset(bool utf8, uint32_t escape_delay_ms);
// How many bytes Feed holds at once; more are taken in pieces. Never 0.
size_t Room();
// Takes bytes read from the terminal at `now_ms` and decodes what is complete.
void Feed(const uint8_t* bytes, size_t length, uint64_t now_ms);
// Applies the timeouts: a lone Esc becomes the Esc key (and rxvt's ESC [ n $, ESC P and
// ESC ] their keys) once its last byte is older than the Esc delay (kSequenceTimeoutMs while
// answers are awaited and due); a string that is no awaited answer ends once its first byte
// is kStringLongestMs old; any other unfinished sequence is dropped once its last byte is
// older than kSequenceTimeoutMs.
// Pre: the terminal has been seen to hold no unread byte at `now_ms`, so that bytes which
// did follow in time are never mistaken for a lone Esc.
void Expire(uint64_t now_ms);
// Milliseconds from `now_ms` until Expire has work; -1 when no byte is waiting for time.
int64_t MsUntilExpiry(uint64_t now_ms);
// Forgets the bytes not decoded yet (a key not complete yet, a sequence being swallowed),
// for when the terminal's unread input was discarded (at a stop): the rest of a split
// sequence went with it. A lone Esc read already is the Esc key that was typed: it is
// queued. Queued keys stay.
void DiscardUnfinished();

// The terminal reports keys by the kitty keyboard protocol from now on (true) or no longer:
// Esc then comes as a sequence of its own, which needs no wait.
void SetKittyKeys(bool on);

// The start-up exchange ended before the terminal had answered everything (`so_far` is what
// had come): the answers still to come are taken out as they arrive, wherever they stand
// among the bytes (an Esc typed before one is still the Esc key), never read as keys. A late
// cursor report (CSI 1 ; 2 R) would otherwise be Shift-F3, a late ESC a lone Esc. The start
// of one that waits longer than an unfinished sequence may is given up on, but the rest of
// it, when it comes in one piece, is known and taken out too. `asked_at_ms`: when the
// questions went out, on the clock of Feed (kRepliesDueMs counts from it). Empties nothing;
// Reset forgets it.
void AwaitReplies(const TerminalReplies::Replies& so_far, uint64_t asked_at_ms);
// The start-up answers as far as they have come, the late ones among them.
const TerminalReplies::Replies& RepliesSoFar();

// True once the break key (Ctrl-\) was typed; it stays true. No key queues after it.
bool BreakSeen();
// How many keys were lost to the PC's full queue since the reset.
size_t KeysLost();

}  // namespace KeyStream
