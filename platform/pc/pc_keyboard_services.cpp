// The keyboard services of the platform interface on the PC model's queue, for every platform
// that plays the PC. The platform only brings keys in (PcPresent::WaitForKeys).
#include "platform/pc/pc_model.h"
#include "platform/pc/pc_present.h"
#include "platform/platform.h"

namespace Platform {

void ArmBreakKey() { PcModel::ArmBreak(); }

bool BreakKeyPending() {
  PcPresent::WaitForKeys(0);
  return PcModel::BreakPending();
}

// The break comes out first, once, as a 0 key word; then the keys queued before it, so that
// the break path can empty the queue; then 0 again without waiting, since nothing is read
// after a break.
uint16_t ReadKeyWord() {
  PcPresent::WaitForKeys(0);
  for (;;) {
    uint16_t word = 0;
    if (PcModel::TakeKeyWord(word)) return word;
    if (PcModel::BreakPending()) return 0;
    PcPresent::WaitForKeys(PcPresent::kWaitForever);
  }
}

bool KeyAvailable() {
  PcPresent::WaitForKeys(0);
  return PcModel::KeyWaiting();
}

}  // namespace Platform
