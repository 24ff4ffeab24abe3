// The mouse driver (INT 33h), called only when its interrupt vector is set.
#include "platform/dos/real_mode.h"
#include "platform/platform.h"

namespace {

constexpr uint16_t kVectorTableSegment = 0x0000;
constexpr uint16_t kMouseVectorOffset = 0x33 * 4;

// A null INT 33h vector means that no driver was ever loaded; calling it would crash.
bool DriverVectorSet() {
  return RealMode::ReadFarWord(kVectorTableSegment, kMouseVectorOffset) != 0 ||
         RealMode::ReadFarWord(kVectorTableSegment, kMouseVectorOffset + 2) != 0;
}

}  // namespace

namespace Platform {

uint16_t MouseDriverReset(uint16_t& button_count) {
  button_count = 0;
  if (!DriverVectorSet()) return 0;
  // A vector that leads to a bare IRET leaves AX as it was: 0, no driver.
  RealMode::Registers registers;
  registers.ax = 0x0000;
  RealMode::Interrupt<0x33>(registers);
  if (registers.ax != 0) button_count = registers.bx;
  return registers.ax;
}

void MouseDriverShow() {
  if (!DriverVectorSet()) return;
  RealMode::Registers registers;
  registers.ax = 0x0001;
  RealMode::Interrupt<0x33>(registers);
}

void MouseDriverHide() {
  if (!DriverVectorSet()) return;
  RealMode::Registers registers;
  registers.ax = 0x0002;
  RealMode::Interrupt<0x33>(registers);
}

}  // namespace Platform
