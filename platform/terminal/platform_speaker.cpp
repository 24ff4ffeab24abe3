// The speaker and the delay on the terminal.
#include "platform/platform.h"
#include "platform/terminal/key_input.h"
#include "platform/terminal/speaker.h"
#include "platform/terminal/terminal_session.h"

namespace Platform {

void ToneOn(uint16_t frequency_hz) {
  if (frequency_hz <= 18) return;
  Speaker::ToneOn(frequency_hz);
}

void ToneOff() { Speaker::ToneOff(); }

void WaitMs(uint16_t milliseconds) {
  TerminalSession::Present();  // what was drawn before the pause shows during it
  KeyInput::Wait(milliseconds);
}

}  // namespace Platform
