// The keyboard side of the PC model: the BIOS's ring of key words and the break key.
#include "platform/shared/pc/pc_model.h"

namespace PcModel {
namespace {

void Enqueue(State& state, uint16_t word) {
  // When the ring is full the new word is dropped and the queued ones stay.
  if (state.queue_count == kQueueCapacity) return;
  state.queue[(state.queue_first + state.queue_count) % kQueueCapacity] = word;
  ++state.queue_count;
}

}  // namespace

void ArmBreak() { Attached().break_armed = true; }

uint8_t QueueRoom() { return static_cast<uint8_t>(kQueueCapacity - Attached().queue_count); }

void PushKeyWord(uint16_t word) { Enqueue(Attached(), word); }

void PressBreak() {
  State& state = Attached();
  // Before ArmBreak, a break is only a 0 word, read in its turn and lost if the ring is full.
  if (!state.break_armed) {
    Enqueue(state, 0);
    return;
  }
  if (state.break_flag) return;
  state.break_flag = true;
  state.break_reported = false;
}

void CloseInput() {
  State& state = Attached();
  // The keyboard services repeat this call once input has closed; without the latch, an unarmed
  // break would queue another 0 each time.
  if (state.input_closed) return;
  state.input_closed = true;
  PressBreak();
}

bool BreakPending() { return Attached().break_flag; }

bool KeyWaiting() {
  const State& state = Attached();
  // A reported break no longer counts as waiting, though BreakPending stays true.
  return (state.break_flag && !state.break_reported) || state.queue_count > 0;
}

bool TakeKeyWord(uint16_t& word) {
  State& state = Attached();
  // The break overtakes queued keys, which stay in the ring for later calls.
  if (state.break_flag && !state.break_reported) {
    state.break_reported = true;
    word = 0;
    return true;
  }
  if (state.queue_count == 0) return false;
  word = state.queue[state.queue_first];
  state.queue_first = static_cast<uint8_t>((state.queue_first + 1) % kQueueCapacity);
  --state.queue_count;
  return true;
}

}  // namespace PcModel
