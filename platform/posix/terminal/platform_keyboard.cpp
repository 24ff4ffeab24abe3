// The keyboard BIOS, the break key, the speaker and the delay on the terminal.
#include "platform/platform.h"
#include "platform/posix/terminal/key_input.h"
#include "platform/posix/terminal/speaker.h"
#include "platform/posix/terminal/terminal_session.h"
#include "platform/terminal_protocol/key_stream.h"

namespace {

// The break is reported once by a 0 key word; the keys still queued then come out
// (without waiting) so that the break path can empty the queue.
bool g_break_reported = false;

}  // namespace

namespace Platform {

// The break key and the break signals are answered from the start of the program; arming
// changes nothing on the terminal.
void ArmBreakKey() {}

bool BreakKeyPending() { return KeyInput::BreakPending(); }

uint16_t ReadKeyWord() {
  for (;;) {
    if (KeyInput::BreakPending()) {
      if (!g_break_reported) {
        g_break_reported = true;
        return 0;
      }
      return KeyStream::KeyCount() > 0 ? KeyStream::TakeKey() : 0;
    }
    if (KeyStream::KeyCount() > 0) return KeyStream::TakeKey();
    TerminalSession::Present();  // the cursor placed since the last present
    KeyInput::Pump(-1);
  }
}

bool KeyAvailable() {
  if (!KeyInput::BreakPending()) KeyInput::Pump(0);
  return KeyStream::KeyCount() > 0;
}

void ToneOn(uint16_t frequency_hz) {
  if (frequency_hz <= 18) return;
  Speaker::ToneOn(frequency_hz);
}

void ToneOff() { Speaker::ToneOff(); }

void WaitMs(uint16_t milliseconds) { KeyInput::Wait(milliseconds); }

}  // namespace Platform
