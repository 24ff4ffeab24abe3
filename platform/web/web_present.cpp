// How the page shows the PC model and brings its keys in: the page draws the model's memory,
// cursor and border at its next frame, and queues keys into the model itself (bmedit_key),
// so that a wait only has to hand control to the page until a key or the break is there.
#include "platform/pc/pc_model.h"
#include "platform/pc/pc_present.h"
#include "platform/platform.h"
#include "platform/web/web_host.h"

namespace PcPresent {

void ScreenChanged(Change) { host_present(); }

void WaitForKeys(int32_t timeout_ms) {
  if (timeout_ms == 0 || PcModel::KeyWaiting()) return;
  host_wait_key();
}

}  // namespace PcPresent

namespace Platform {

void ToneOn(uint16_t frequency_hz) {
  if (frequency_hz > 18) host_tone(frequency_hz);
}

void ToneOff() { host_tone(0); }

void WaitMs(uint16_t milliseconds) { host_wait_ms(milliseconds); }

}  // namespace Platform
