// How the page shows the PC model and brings its keys in: the page draws the model's memory,
// cursor and border at its next frame, and queues keys into the model itself (bmedit_key),
// so that a wait only has to hand control to the page until a key or the break is there.
#include "platform/platform.h"
#include "platform/shared/pc/pc_present.h"
#include "platform/web/web_host.h"

namespace PcPresent {

void ScreenChanged(Change) { host_present(); }

// The page draws the cursor with the memory at its next frame.
void ShowScreen() {}

// The page's keys and the break are in the queue already; a wait hands control to the page.
void TakeInput(Wait wait) {
  if (wait == kWait) host_wait_key();
}

// The page's break key is the PC's: the page presses it itself, as often as it is pressed.
bool InputClosed() { return false; }

}  // namespace PcPresent

namespace Platform {

void ToneOn(uint16_t frequency_hz) {
  if (frequency_hz > 18) host_tone(frequency_hz);
}

void ToneOff() { host_tone(0); }

void WaitMs(uint16_t milliseconds) { host_wait_ms(milliseconds); }

}  // namespace Platform
