// The services the simulated PC plays itself: the speaker on the tone log, the mouse driver,
// standard output, the heap and the program's end. Display and keyboard are the PC model's.
#include <cstdio>
#include <cstdlib>

#include "platform/platform.h"
#include "platform/sim/sim_machine.h"
#include "platform/sim/sim_pc.h"

namespace {

using SimPc::Machine;

// The heap: screen images are never freed, so power-on simply starts it again.
struct HeapImage {
  uint8_t bytes[Platform::kScreenBytes];
};
constexpr uint32_t kHeapImages = 64;
HeapImage g_heap[kHeapImages];

void LogTone(uint16_t frequency_hz) {
  SimPc::State& machine = Machine();
  machine.tone_frequency_hz = frequency_hz;
  if (machine.tone_count < SimPc::kToneCapacity) {
    machine.tones[machine.tone_count++] = SimPc::ToneEvent{machine.clock_ms, frequency_hz};
  }
}

void LogMouse(uint8_t call) {
  SimPc::State& machine = Machine();
  if (machine.mouse_log_count < SimPc::kMouseLogCapacity) {
    machine.mouse_log[machine.mouse_log_count++] = call;
  }
}

uint8_t& PointerAttribute() { return SimPc::VisibleMemory()[SimPc::kPointerOffset + 1]; }

// A mouse driver watches the video BIOS's mode set and resets its pointer there: hidden, at
// counter -1, the cell it had saved forgotten with the screen it was saved from. Taken up at
// the driver's next call, which is the first moment the reset can show.
void FollowModeSets(SimPc::State& machine) {
  if (machine.mouse_mode_sets == machine.set_mode_calls) return;
  machine.mouse_mode_sets = machine.set_mode_calls;
  if (machine.mouse_installed) machine.mouse_counter = -1;
}

}  // namespace

namespace Platform {

void ToneOn(uint16_t frequency_hz) {
  if (frequency_hz <= 18) return;
  LogTone(frequency_hz);
}

void ToneOff() { LogTone(0); }

void WaitMs(uint16_t milliseconds) { Machine().clock_ms += milliseconds; }

uint16_t MouseDriverReset(uint16_t& button_count) {
  SimPc::State& machine = Machine();
  LogMouse(SimPc::kMouseReset);
  FollowModeSets(machine);
  if (!machine.mouse_installed) {
    button_count = 0;
    return 0;
  }
  machine.mouse_counter = -1;
  button_count = machine.mouse_buttons;
  return 0xFFFF;
}

// The text-mode pointer marks the cell under it by inverting its attribute, and gives the
// cell back when it is taken off the screen.
void MouseDriverShow() {
  SimPc::State& machine = Machine();
  LogMouse(SimPc::kMouseShow);
  FollowModeSets(machine);
  if (!machine.mouse_installed || machine.mouse_counter >= 0) return;
  if (++machine.mouse_counter == 0) {
    uint8_t& cell = PointerAttribute();
    machine.mouse_saved_attribute = cell;
    cell = static_cast<uint8_t>(cell ^ 0x77);
  }
}

void MouseDriverHide() {
  SimPc::State& machine = Machine();
  LogMouse(SimPc::kMouseHide);
  FollowModeSets(machine);
  if (!machine.mouse_installed) return;
  if (machine.mouse_counter-- == 0) PointerAttribute() = machine.mouse_saved_attribute;
}

// Captured, and shown at the cursor by the BIOS teletype, as DOS does.
void WriteStandardOutput(const uint8_t* bytes, uint16_t length) {
  SimPc::State& machine = Machine();
  for (uint16_t i = 0; i < length; ++i) {
    if (machine.stdout_length + 1 < SimPc::kStdoutCapacity) {
      machine.stdout_text[machine.stdout_length++] = static_cast<char>(bytes[i]);
    }
    PcModel::Teletype(bytes[i]);
  }
}

uint8_t* AllocateScreenImage() {
  SimPc::State& machine = Machine();
  if (machine.allocations_allowed >= 0 &&
      machine.allocations_made >= static_cast<uint32_t>(machine.allocations_allowed)) {
    return nullptr;
  }
  if (machine.allocations_made >= kHeapImages) {
    std::fprintf(stderr, "simulated PC: more than %u screen images since power-on\n", kHeapImages);
    std::abort();
  }
  return g_heap[machine.allocations_made++].bytes;
}

void EndProgram(uint8_t status) {
  SimPc::State& machine = Machine();
  machine.ended = true;
  machine.exit_status = status;
  SimPc::LeaveChild();
}

}  // namespace Platform
