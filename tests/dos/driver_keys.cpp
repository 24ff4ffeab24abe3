// The key script, served through the INT 16h hook, and the snapshots taken while the
// program waits for a key.
#include "platform/dos/real_mode.h"
#include "tests/dos/driver.h"

using namespace DriverProtocol;

namespace {

constexpr uint32_t kNoKeyWaiting = 0x10000;
constexpr uint16_t kControlC = 0x2E03;

uint16_t g_next_key = 0;
bool g_break_delivered = false;  // for the script entry at g_next_key
uint16_t g_snapshots_due = 0;    // the next entry of g_case.snapshot_keys
uint16_t g_reads = 0;            // key reads so far, the script's and those after it
uint32_t g_last_read_clocks = 0;

// The moments of the run that the benchmark reads: the first read (the first screen is
// up), the read of the script's last key, and the longest time from one read to the next.
void TimeRead() {
  const uint32_t now = Driver::Clocks();
  const uint32_t since_start = now - Driver::g_start_clocks;
  if (g_reads == 0) {
    Driver::g_result.first_read_clocks = since_start;
  } else if (now - g_last_read_clocks > Driver::g_result.slowest_key_clocks) {
    Driver::g_result.slowest_key_clocks = now - g_last_read_clocks;
  }
  if (g_next_key + 1 == Driver::g_case.key_count) Driver::g_result.last_key_clocks = since_start;
  g_last_read_clocks = now;
  ++g_reads;
}

// What the BIOS keyboard handler does on Ctrl-Break: INT 1Bh with DS=0040h.
void DeliverBreak() {
  asm volatile(
      "pushw %%ds\n\tmovw $0x40, %%ax\n\tmovw %%ax, %%ds\n\tpushl %%ebp\n\t"
      "int $0x1B\n\tpopl %%ebp\n\tpopw %%ds"
      :
      :
      : "eax", "ebx", "ecx", "edx", "esi", "edi", "memory", "cc");
}

// Ends the program under test: it goes on reading keys after Ctrl-C and Ctrl-Break.
[[noreturn]] void GiveUp() {
  RealMode::Registers registers;
  registers.ax = 0x4C00 | kGaveUpStatus;
  RealMode::Interrupt<0x21>(registers);
  for (;;) {
  }
}

void TakeDueSnapshot() {
  while (g_snapshots_due < Driver::g_case.snapshot_count &&
         Driver::g_case.snapshot_keys[g_snapshots_due] < g_next_key) {
    ++g_snapshots_due;  // a moment the program passed without waiting
  }
  if (g_snapshots_due >= Driver::g_case.snapshot_count) return;
  if (Driver::g_case.snapshot_keys[g_snapshots_due] != g_next_key) return;
  Display& snapshot = Driver::g_result.snapshots[Driver::g_result.snapshot_count++];
  Driver::CaptureDisplay(snapshot);
  snapshot.key_count = g_next_key;
  ++g_snapshots_due;
}

uint32_t ServeScriptKey(bool read) {
  uint16_t word = Driver::g_case.keys[g_next_key];
  if (word == kBreakEntry) {
    if (!g_break_delivered) DeliverBreak();
    g_break_delivered = true;
    word = 0;  // the BIOS queues an empty key word for Ctrl-Break
  }
  if (read) {
    ++g_next_key;
    ++Driver::g_result.keys_read;
    g_break_delivered = false;
  }
  return word;
}

}  // namespace

extern "C" uint32_t driver_serve_key(uint32_t eax) {
  const uint8_t function = static_cast<uint8_t>(eax >> 8);
  const bool read = function == 0x00 || function == 0x10;
  if (read) {
    TakeDueSnapshot();
    TimeRead();
  }
  if (g_next_key < Driver::g_case.key_count) return ServeScriptKey(read);
  if (!read) return kNoKeyWaiting;
  // The script is used up but the program still reads: end it without hanging.
  switch (Driver::g_result.ran_out) {
    case kKeysSufficed:
      Driver::g_result.ran_out = kServedControlC;
      return kControlC;
    case kServedControlC:
      Driver::g_result.ran_out = kServedControlBreak;
      DeliverBreak();
      return 0;
    default:
      Driver::g_result.ran_out = kGaveUp;
      GiveUp();
  }
}
