// The speaker and the delay on the terminal.
#include "platform/platform.h"
#include "platform/posix/terminal/key_input.h"
#include "platform/posix/terminal/speaker.h"

namespace Platform {

void ToneOn(uint16_t frequency_hz) {
  if (frequency_hz <= 18) return;
  Speaker::ToneOn(frequency_hz);
}

void ToneOff() { Speaker::ToneOff(); }

void WaitMs(uint16_t milliseconds) { KeyInput::Wait(milliseconds); }

}  // namespace Platform
