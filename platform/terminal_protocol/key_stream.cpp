/*
 * Turns the terminal's bytes into a queue of key words, all in the one state g_stream. Feed
 * appends bytes to a pending buffer and decodes them while the queue has room; TakeKey frees a
 * slot and decodes what was held back. An unfinished key stays pending until more bytes complete
 * it or Expire, given the caller's clock, settles it. Reset comes first, and Room before each
 * Feed.
 */
#include "platform/terminal_protocol/key_stream.h"

#include <string.h>

#include "platform/terminal_protocol/key_decoder.h"
#include "platform/terminal_protocol/pc_keys.h"

namespace KeyStream {
namespace {

constexpr uint8_t kEsc = 0x1B;

struct State {
  bool utf8;
  uint32_t escape_delay_ms;
  uint8_t pending[kPendingCapacity];
  size_t pending_length;
  bool unfinished;  // the pending bytes begin an unfinished key
  // Set when the key is first found unfinished; later bytes that still leave it unfinished do not
  // move it.
  uint64_t unfinished_since_ms;
  // The latest time given to Feed or Expire, for TakeKey, which is given none.
  uint64_t last_time_ms;
  uint16_t queue[kQueueCapacity];
  size_t queue_head;
  size_t queue_count;
  bool break_seen;
  bool awaiting_replies;
  TerminalReplies::Replies replies;  // the start-up answers that have come
};

State g_stream;

// Pre: the queue is not full. The slot wraps: with a capacity of 8, head 6 and count 3, the key
// goes to slot 1.
void Push(uint16_t key_word) {
  g_stream.queue[(g_stream.queue_head + g_stream.queue_count) % kQueueCapacity] = key_word;
  ++g_stream.queue_count;
}

void DropPending(size_t count) {
  memmove(g_stream.pending, g_stream.pending + count, g_stream.pending_length - count);
  g_stream.pending_length -= count;
}

// Decodes pending bytes into keys while the queue has room.
void DecodePending(uint64_t now_ms) {
  while (g_stream.pending_length > 0 && g_stream.queue_count < kQueueCapacity) {
    if (g_stream.awaiting_replies) {
      // Tried before the key decoder, so that an answer is recorded and not decoded as a key
      // sequence.
      const size_t answer_length =
          TerminalReplies::TakeAnswer(g_stream.pending, g_stream.pending_length, g_stream.replies);
      if (answer_length > 0) {
        g_stream.unfinished = false;
        DropPending(answer_length);
        g_stream.awaiting_replies = !g_stream.replies.primary_seen;
        continue;
      }
    }
    const KeyDecoder::Decoded decoded =
        KeyDecoder::Decode(g_stream.pending, g_stream.pending_length, g_stream.utf8);
    if (decoded.outcome == KeyDecoder::kNeedMore) {
      if (g_stream.pending_length == kPendingCapacity) {
        // Longer than any key or reply: nothing sensible can follow, drop it all.
        g_stream.pending_length = 0;
        g_stream.unfinished = false;
        continue;
      }
      if (!g_stream.unfinished) {
        g_stream.unfinished = true;
        g_stream.unfinished_since_ms = now_ms;
      }
      return;
    }
    g_stream.unfinished = false;
    DropPending(decoded.consumed);
    if (decoded.outcome == KeyDecoder::kKey) Push(decoded.key_word);
    if (decoded.outcome == KeyDecoder::kBreak) g_stream.break_seen = true;
  }
}

bool LoneEscape() { return g_stream.pending_length == 1 && g_stream.pending[0] == kEsc; }

}  // namespace

void Reset(bool utf8, uint32_t escape_delay_ms) {
  g_stream = State{};
  g_stream.utf8 = utf8;
  g_stream.escape_delay_ms = escape_delay_ms;
}

// A full queue gives 0 even where pending bytes would fit.
size_t Room() {
  if (g_stream.queue_count == kQueueCapacity) return 0;
  return kPendingCapacity - g_stream.pending_length;
}

// Pre: `length` is at most Room(); the copy checks nothing.
void Feed(const uint8_t* bytes, size_t length, uint64_t now_ms) {
  memcpy(g_stream.pending + g_stream.pending_length, bytes, length);
  g_stream.pending_length += length;
  g_stream.last_time_ms = now_ms;
  DecodePending(now_ms);
}

void Expire(uint64_t now_ms) {
  g_stream.last_time_ms = now_ms;
  if (!g_stream.unfinished) return;
  const uint64_t age_ms = now_ms - g_stream.unfinished_since_ms;
  if (LoneEscape()) {
    // With the queue full the Esc stays pending, and a later Expire delivers it once a key was
    // taken.
    if (age_ms < g_stream.escape_delay_ms || g_stream.queue_count == kQueueCapacity) return;
    g_stream.pending_length = 0;
    g_stream.unfinished = false;
    Push(PcKeys::kEscape);
    return;
  }
  if (age_ms < kSequenceTimeoutMs) return;
  g_stream.pending_length = 0;
  g_stream.unfinished = false;
}

int64_t MsUntilExpiry(uint64_t now_ms) {
  if (!g_stream.unfinished) return -1;
  const uint64_t timeout_ms = LoneEscape() ? g_stream.escape_delay_ms : kSequenceTimeoutMs;
  const uint64_t due_ms = g_stream.unfinished_since_ms + timeout_ms;
  // Unfinished since 1000 with a timeout of 50: 30 at 1020, 0 from 1050 on.
  return due_ms > now_ms ? static_cast<int64_t>(due_ms - now_ms) : 0;
}

// Also drops complete keys still waiting behind a full queue; queued keys stay.
void DiscardUnfinished() {
  g_stream.pending_length = 0;
  g_stream.unfinished = false;
}

void AwaitReplies(const TerminalReplies::Replies& so_far) {
  g_stream.replies = so_far;
  g_stream.awaiting_replies = !so_far.primary_seen;
}

bool BreakSeen() { return g_stream.break_seen; }

size_t KeyCount() { return g_stream.queue_count; }

// Pre: KeyCount() > 0, or the count would wrap below zero.
uint16_t TakeKey() {
  const uint16_t key_word = g_stream.queue[g_stream.queue_head];
  g_stream.queue_head = (g_stream.queue_head + 1) % kQueueCapacity;
  --g_stream.queue_count;
  DecodePending(g_stream.last_time_ms);
  return key_word;
}

}  // namespace KeyStream
