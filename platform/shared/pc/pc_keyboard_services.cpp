// The keyboard services of the platform interface on the PC model's queue, for every platform
// that plays the PC. The platform only brings its input in (PcPresent::TakeInput).
#include "platform/platform.h"
#include "platform/shared/pc/pc_model.h"
#include "platform/shared/pc/pc_present.h"

namespace {

// A platform's input stays closed from its break on; the PC sees its break key pressed once.
void PressBreakOnInputClosed() {
  if (PcPresent::InputClosed()) PcModel::CloseInput();
}

// Brings in what has come; with kWait, waits for a key or the break with the screen shown,
// unless a key word can be read already.
void WaitForKeys(PcPresent::Wait wait) {
  PressBreakOnInputClosed();
  if (PcPresent::InputClosed()) return;  // nothing is read after the break
  if (wait == PcPresent::kWait) {
    if (PcModel::KeyWaiting()) return;
    PcPresent::ShowScreen();  // what was drawn and the cursor placed since the last change
  }
  PcPresent::TakeInput(wait);
  PressBreakOnInputClosed();
}

}  // namespace

namespace Platform {

void ArmBreakKey() { PcModel::ArmBreak(); }

bool BreakKeyPending() {
  WaitForKeys(PcPresent::kLook);
  return PcModel::BreakPending();
}

// The break comes out first, once, as a 0 key word; then the keys queued before it, so that
// the break path can empty the queue; then 0 again without waiting, since nothing is read
// after a break.
uint16_t ReadKeyWord() {
  WaitForKeys(PcPresent::kLook);
  for (;;) {
    uint16_t word = 0;
    if (PcModel::TakeKeyWord(word)) return word;
    if (PcModel::BreakPending()) return 0;
    WaitForKeys(PcPresent::kWait);
  }
}

bool KeyAvailable() {
  WaitForKeys(PcPresent::kLook);
  return PcModel::KeyWaiting();
}

}  // namespace Platform
