// The process: standard output, the screen-image heap and the exit.
#include "platform/dos/dos_process.h"
#include "platform/dos/real_mode.h"
#include "platform/platform.h"

namespace {

constexpr uint16_t kStandardOutput = 1;

// The heap: screen images are handed out upwards from the end of the program's data, and
// never freed; the stack's reserve below the memory top stays untouched.
uint8_t* g_heap_next = bmedit_heap_start;

uintptr_t HeapLimit() {
  const uintptr_t reserve = reinterpret_cast<uintptr_t>(bmedit_stack_reserve);
  return bmedit_memory_top - reserve;
}

}  // namespace

namespace Platform {

void WriteStandardOutput(const uint8_t* bytes, uint16_t length) {
  // A redirected output on a full disk takes fewer bytes than offered; stop when none go.
  while (length > 0) {
    RealMode::Registers registers;
    registers.ax = 0x4000;
    registers.bx = kStandardOutput;
    registers.cx = length;
    registers.dx = RealMode::Offset(bytes);
    if (RealMode::Interrupt<0x21>(registers) || registers.ax == 0) return;
    const uint16_t written = registers.ax < length ? registers.ax : length;
    bytes += written;
    length = static_cast<uint16_t>(length - written);
  }
}

uint8_t* AllocateScreenImage() {
  const uintptr_t next = reinterpret_cast<uintptr_t>(g_heap_next);
  if (next > HeapLimit() || HeapLimit() - next < kScreenBytes) return nullptr;
  uint8_t* image = g_heap_next;
  g_heap_next += kScreenBytes;
  return image;
}

void EndProgram(uint8_t status) {
  DosCommandLine::PutBackFolders();
  DosProcess::RestoreVectors();
  RealMode::Registers registers;
  registers.ax = static_cast<uint16_t>(0x4C00 | status);
  RealMode::Interrupt<0x21>(registers);
  for (;;) {
  }
}

}  // namespace Platform
