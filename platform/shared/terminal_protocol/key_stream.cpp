#include "platform/shared/terminal_protocol/key_stream.h"

#include <string.h>

#include "platform/shared/pc/pc_keys.h"
#include "platform/shared/pc/pc_model.h"
#include "platform/shared/terminal_protocol/key_decoder.h"

namespace KeyStream {
namespace {

constexpr uint8_t kEscByte = 0x1B;

struct State {
  bool utf8;
  uint32_t escape_delay_ms;
  uint8_t pending[kPendingCapacity];
  size_t pending_length;
  bool unfinished;  // the pending bytes begin an unfinished key, or a swallowed sequence goes on
  uint64_t unfinished_since_ms;  // the last byte of it that came
  uint64_t unfinished_began_ms;  // its first byte
  // The rest of a sequence too long to hold, being swallowed as it comes.
  KeyDecoder::Framing swallowing;
  uint64_t last_time_ms;
  size_t keys_lost;
  bool break_seen;
  bool kitty_keys;
  bool awaiting_replies;
  // Until then a lone ESC may be the start of an awaited answer.
  uint64_t replies_due_ms;
  TerminalReplies::Replies replies;  // the start-up answers that have come
  // The start of an awaited answer that came alone and was given up on: its rest, when it
  // comes, is taken out too, never typed.
  uint8_t answer_head[TerminalReplies::kLongestAnswerHead];
  size_t answer_head_length;
};

State g_stream;

// A key typed into the PC's full queue is lost, as on the PC; after the break nothing queues.
void Push(uint16_t key_word) {
  if (g_stream.break_seen) return;
  if (PcModel::QueueRoom() == 0) {
    ++g_stream.keys_lost;
    return;
  }
  PcModel::PushKeyWord(key_word);
}

// The break ends the program at once: the PC's break key, and nothing read after it; the
// break path empties the queue.
void TakeBreak() {
  g_stream.break_seen = true;
  PcModel::CloseInput();
}

void DropPending(size_t count) {
  memmove(g_stream.pending, g_stream.pending + count, g_stream.pending_length - count);
  g_stream.pending_length -= count;
}

void ForgetUnfinished() {
  g_stream.pending_length = 0;
  g_stream.unfinished = false;
  g_stream.swallowing = KeyDecoder::kFramingNone;
}

// The pending bytes hold one unfinished sequence that fills them: from here on its rest is
// swallowed as it comes instead of held.
void StartSwallowing() {
  const KeyDecoder::Unfinished sequence =
      KeyDecoder::UnfinishedSequence(g_stream.pending, g_stream.pending_length);
  if (sequence.framing == KeyDecoder::kFramingNone) {
    ForgetUnfinished();  // cannot happen with a buffer longer than any key: drop it all
    return;
  }
  g_stream.swallowing = sequence.framing;
  DropPending(sequence.introducer_length);
}

// Marks the pending bytes as waiting for more since `now_ms`.
void Wait(uint64_t now_ms) {
  if (!g_stream.unfinished) g_stream.unfinished_began_ms = now_ms;
  g_stream.unfinished = true;
  g_stream.unfinished_since_ms = now_ms;
}

// The awaited answers among the pending bytes are taken out wherever they stand (a typed Esc
// before one stays the Esc key), and the rest of one whose start was given up on with it.
void TakeAnswers() {
  if (g_stream.answer_head_length > 0) {
    const size_t tail = TerminalReplies::TakeAnswerTail(
        g_stream.answer_head, g_stream.answer_head_length, g_stream.pending,
        g_stream.pending_length, g_stream.replies);
    if (tail > 0) {
      g_stream.answer_head_length = 0;
      DropPending(tail);
    }
  }
  TerminalReplies::Extract(g_stream.pending, g_stream.pending_length, g_stream.replies);
  g_stream.awaiting_replies = !g_stream.replies.primary_seen;
  if (!g_stream.awaiting_replies) g_stream.answer_head_length = 0;
}

// Where the pending bytes hold the start of an awaited answer and nothing else (perhaps after
// a typed Esc): its offset, or -1.
int AnswerHeadAt() {
  if (!g_stream.awaiting_replies || g_stream.swallowing != KeyDecoder::kFramingNone) return -1;
  const uint8_t* pending = g_stream.pending;
  const size_t length = g_stream.pending_length;
  if (TerminalReplies::BeginsAnswer(pending, length, g_stream.replies)) return 0;
  if (length > 1 && pending[0] == kEscByte &&
      TerminalReplies::BeginsAnswer(pending + 1, length - 1, g_stream.replies)) {
    return 1;
  }
  return -1;
}

// An answer opens with ESC or a C1 control (or its UTF-8 lead).
bool MayOpenAnswer(uint8_t byte) { return byte == kEscByte || byte >= 0x80; }

// How many pending bytes the decoder may look at: while answers are awaited, none from the
// start of one that has not come whole (a lone ESC or C1 control last among them may be one
// too), the first byte included. The decoder would otherwise end a string or a sequence at
// that ESC or C1 control, which the answer, once whole and taken out, does not end, or take
// a lone 8-bit DCS or OSC for a control of its own and the answer's body after it for keys:
// the keys would depend on how the bytes were split. The bytes before such a start that
// begin an answer up to it are held back with it: once it is taken out, they may be joined
// into one with the bytes after it, as when they come at once.
size_t DecodableLength() {
  const size_t length = g_stream.pending_length;
  if (!g_stream.awaiting_replies) return length;
  const uint8_t* pending = g_stream.pending;
  size_t held = length;
  for (size_t at = 0; at < length && held == length; ++at) {
    if (MayOpenAnswer(pending[at]) &&
        TerminalReplies::MayBeginAnswer(pending + at, length - at, g_stream.replies)) {
      held = at;
    }
  }
  if (held == length) return length;
  for (size_t at = 0; at < held; ++at) {
    if (MayOpenAnswer(pending[at]) &&
        TerminalReplies::MayBeginAnswer(pending + at, held - at, g_stream.replies)) {
      return at;
    }
  }
  return held;
}

// Drops `count` decoded bytes; `decodable` (how far the decoder may look) is kept, less
// them, while the start of an answer it found is still ahead, else found again.
void TakeDecoded(size_t count, size_t& decodable) {
  DropPending(count);
  decodable = decodable > count ? decodable - count : DecodableLength();
}

// Decodes every pending byte that can be decoded; keys beyond a full queue are lost.
void DecodePending(uint64_t now_ms) {
  // Also out of the rest of a sequence being swallowed: an answer there, as anywhere, is
  // taken out before the decoder sees it.
  if (g_stream.awaiting_replies) TakeAnswers();
  size_t decodable = DecodableLength();
  while (g_stream.pending_length > 0) {
    if (g_stream.swallowing != KeyDecoder::kFramingNone) {
      TakeDecoded(
          KeyDecoder::SwallowRest(g_stream.swallowing, g_stream.pending, decodable, g_stream.utf8),
          decodable);
      if (g_stream.swallowing != KeyDecoder::kFramingNone) {
        Wait(now_ms);
        return;
      }
      decodable = DecodableLength();  // out of the sequence: the first byte is the decoder's
      continue;
    }
    // Held back whole (an answer's start): it waits as an unfinished key does.
    const KeyDecoder::Decoded decoded =
        decodable == 0
            ? KeyDecoder::Decoded{KeyDecoder::kNeedMore, 0, 0}
            : KeyDecoder::Decode(g_stream.pending, decodable, g_stream.utf8, g_stream.kitty_keys);
    if (decoded.outcome == KeyDecoder::kNeedMore) {
      if (g_stream.pending_length == kPendingCapacity) {
        StartSwallowing();
        decodable = DecodableLength();
        continue;
      }
      Wait(now_ms);
      return;
    }
    g_stream.unfinished = false;
    TakeDecoded(decoded.consumed, decodable);
    if (decoded.outcome == KeyDecoder::kKey) Push(decoded.key_word);
    if (decoded.outcome == KeyDecoder::kBreak) TakeBreak();
  }
  // Every byte is taken; a sequence being swallowed still waits for its end.
  g_stream.unfinished = g_stream.swallowing != KeyDecoder::kFramingNone;
}

// What the unfinished bytes would be if no more came: a key (a lone Esc, rxvt's ESC [ n $)
// waits only the Esc delay for the bytes that would make it something else.
KeyDecoder::Decoded TimedOut() {
  if (g_stream.swallowing != KeyDecoder::kFramingNone || g_stream.pending_length == 0) {
    return KeyDecoder::Decoded{KeyDecoder::kNothing, 0, 0};
  }
  return KeyDecoder::DecodeTimedOut(g_stream.pending, g_stream.pending_length);
}

// A lone ESC that came while answers are awaited, in their time: a packet boundary right
// after an answer's first byte leaves one as a typed Esc would.
bool LoneEscMayBeAnswer() {
  return g_stream.awaiting_replies && g_stream.swallowing == KeyDecoder::kFramingNone &&
         g_stream.pending_length == 1 && g_stream.pending[0] == kEscByte &&
         g_stream.unfinished_since_ms < g_stream.replies_due_ms;
}

// A control string that is no awaited answer: a terminal sends one in one burst, so one
// that began longer ago than any burst lasts has ended, whether its terminator came or not.
bool InUnansweredString() {
  if (AnswerHeadAt() >= 0) return false;
  if (g_stream.swallowing == KeyDecoder::kFramingString) return true;
  return g_stream.swallowing == KeyDecoder::kFramingNone && g_stream.pending_length > 0 &&
         KeyDecoder::UnfinishedSequence(g_stream.pending, g_stream.pending_length).framing ==
             KeyDecoder::kFramingString;
}

// The start of an awaited answer waits as long as any unfinished sequence, even where the
// same bytes typed would be a key sooner (ESC P: Alt-Shift-P), and so does a lone ESC while
// answers are awaited: a key is never made of an answer. A string ends at the latest
// kStringLongestMs after it began, however its bytes come: keys typed after it are keys.
uint64_t DueMs() {
  if (AnswerHeadAt() >= 0 || LoneEscMayBeAnswer()) {
    return g_stream.unfinished_since_ms + kSequenceTimeoutMs;
  }
  if (TimedOut().outcome == KeyDecoder::kKey) {
    return g_stream.unfinished_since_ms + g_stream.escape_delay_ms;
  }
  if (InUnansweredString()) return g_stream.unfinished_began_ms + kStringLongestMs;
  return g_stream.unfinished_since_ms + kSequenceTimeoutMs;
}

// The start of an answer given up on is kept for its rest; a typed Esc before it is Esc.
bool KeepAnswerHead() {
  const int at = AnswerHeadAt();
  if (at < 0) return false;
  const size_t length = g_stream.pending_length - static_cast<size_t>(at);
  if (length <= TerminalReplies::kLongestAnswerHead) {
    memcpy(g_stream.answer_head, g_stream.pending + at, length);
    g_stream.answer_head_length = length;
  }
  ForgetUnfinished();
  if (at == 1) Push(PcKeys::kEscape);
  return true;
}

}  // namespace

void Reset(bool utf8, uint32_t escape_delay_ms) {
  g_stream = State{};
  g_stream.utf8 = utf8;
  g_stream.escape_delay_ms = escape_delay_ms;
}

size_t Room() { return kPendingCapacity - g_stream.pending_length; }

void Feed(const uint8_t* bytes, size_t length, uint64_t now_ms) {
  // A string that has ended by its time has ended before these bytes came, though no wait
  // ran out in between: they are read afresh (keys typed after a string broken off).
  if (g_stream.unfinished && InUnansweredString() && TimedOut().outcome != KeyDecoder::kKey &&
      now_ms >= g_stream.unfinished_began_ms + kStringLongestMs) {
    ForgetUnfinished();
  }
  // Taken in pieces that fit: a piece decodes completely (or starts swallowing) before the
  // next, so a caller may pass more than Room() at once.
  while (length > 0) {
    const size_t piece = length < Room() ? length : Room();
    memcpy(g_stream.pending + g_stream.pending_length, bytes, piece);
    g_stream.pending_length += piece;
    bytes += piece;
    length -= piece;
    g_stream.last_time_ms = now_ms;
    DecodePending(now_ms);
  }
}

void Expire(uint64_t now_ms) {
  g_stream.last_time_ms = now_ms;
  if (!g_stream.unfinished) return;
  if (now_ms < DueMs()) return;
  if (KeepAnswerHead()) return;
  const KeyDecoder::Decoded timed_out = TimedOut();
  ForgetUnfinished();
  if (timed_out.outcome == KeyDecoder::kKey) Push(timed_out.key_word);
}

int64_t MsUntilExpiry(uint64_t now_ms) {
  if (!g_stream.unfinished) return -1;
  const uint64_t due_ms = DueMs();
  return due_ms > now_ms ? static_cast<int64_t>(due_ms - now_ms) : 0;
}

void DiscardUnfinished() {
  const bool lone_esc = g_stream.swallowing == KeyDecoder::kFramingNone &&
                        g_stream.pending_length == 1 && g_stream.pending[0] == kEscByte;
  ForgetUnfinished();
  if (lone_esc) Push(PcKeys::kEscape);
}

void AwaitReplies(const TerminalReplies::Replies& so_far, uint64_t asked_at_ms) {
  g_stream.replies = so_far;
  g_stream.awaiting_replies = !so_far.primary_seen;
  g_stream.replies_due_ms = asked_at_ms + kRepliesDueMs;
}

const TerminalReplies::Replies& RepliesSoFar() { return g_stream.replies; }

void SetKittyKeys(bool on) { g_stream.kitty_keys = on; }

bool BreakSeen() { return g_stream.break_seen; }

size_t KeysLost() { return g_stream.keys_lost; }

}  // namespace KeyStream
