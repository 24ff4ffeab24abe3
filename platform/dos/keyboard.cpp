// The keyboard (INT 16h) and the break key: INT 1Bh, 23h and 24h handlers and their vectors.
#include "platform/dos/dos_process.h"
#include "platform/dos/real_mode.h"
#include "platform/platform.h"

extern "C" {
void bmedit_break_handler();
void bmedit_control_c_handler();
void bmedit_critical_error_handler();
}

namespace {

struct FarPointer {
  uint16_t offset;
  uint16_t segment;
};

struct HookedVector {
  uint8_t number;
  void (*handler)();
};

// The vectors the program takes over while it runs.
constexpr HookedVector kHookedVectors[] = {
    {0x1B, bmedit_break_handler},          // Ctrl-Break, from the BIOS keyboard handler
    {0x23, bmedit_control_c_handler},      // Ctrl-C and Ctrl-Break, from DOS
    {0x24, bmedit_critical_error_handler}  // critical disk errors, from DOS
};
constexpr unsigned kHookedCount = sizeof kHookedVectors / sizeof kHookedVectors[0];
static_assert(kHookedCount == 3);

FarPointer g_saved_vectors[kHookedCount];
bool g_vectors_hooked = false;

// INT 21h 35h: the vector `number` as DOS keeps it.
FarPointer GetVector(uint8_t number) {
  FarPointer vector;
  uint16_t ax = static_cast<uint16_t>(0x3500 | number);
  uint16_t saved_es;
  asm volatile(
      "movw %%es, %w[saved]\n\tint $0x21\n\tmovw %%es, %w[segment]\n\t"
      "movw %w[saved], %%es"
      : "+a"(ax), "=b"(vector.offset), [segment] "=r"(vector.segment), [saved] "=&r"(saved_es)
      :
      : "memory", "cc");
  return vector;
}

// INT 21h 25h: sets the vector `number` to segment:offset.
void SetVector(uint8_t number, FarPointer vector) {
  const uint16_t ax = static_cast<uint16_t>(0x2500 | number);
  asm volatile("pushw %%ds\n\tmovw %w[segment], %%ds\n\tint $0x21\n\tpopw %%ds"
               :
               : "a"(ax), "d"(vector.offset), [segment] "r"(vector.segment)
               : "memory", "cc");
}

uint16_t CodeSegment() {
  uint16_t segment;
  asm("movw %%cs, %w0" : "=r"(segment));
  return segment;
}

}  // namespace

namespace DosProcess {

void RestoreVectors() {
  if (!g_vectors_hooked) return;
  for (unsigned i = 0; i < kHookedCount; ++i) {
    SetVector(kHookedVectors[i].number, g_saved_vectors[i]);
  }
  g_vectors_hooked = false;
}

}  // namespace DosProcess

namespace Platform {

void ArmBreakKey() {
  if (g_vectors_hooked) return;
  const uint16_t segment = CodeSegment();
  for (unsigned i = 0; i < kHookedCount; ++i) {
    g_saved_vectors[i] = GetVector(kHookedVectors[i].number);
  }
  g_vectors_hooked = true;
  for (unsigned i = 0; i < kHookedCount; ++i) {
    SetVector(kHookedVectors[i].number,
              FarPointer{RealMode::Offset(reinterpret_cast<const void*>(kHookedVectors[i].handler)),
                         segment});
  }
}

bool BreakKeyPending() { return bmedit_break_flag != 0; }

bool KeyAvailable() {
  RealMode::Registers registers;
  registers.ax = 0x0100;
  return !RealMode::InterruptZero<0x16>(registers);
}

uint16_t ReadKeyWord() {
  // Once the break key is in, every read still takes a key word off the queue (the BIOS
  // queues an empty one for Ctrl-Break), so that emptying the queue comes to an end, but
  // none waits for a key that may never come.
  if (BreakKeyPending() && !KeyAvailable()) return 0;
  RealMode::Registers registers;
  registers.ax = 0x0000;
  RealMode::Interrupt<0x16>(registers);
  if (BreakKeyPending()) return 0;
  return registers.ax;
}

}  // namespace Platform
