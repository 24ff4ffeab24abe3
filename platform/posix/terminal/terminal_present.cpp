// The PC model on the terminal: the session shows it, and the key input types into it.
#include "platform/pc/pc_model.h"
#include "platform/pc/pc_present.h"
#include "platform/posix/terminal/key_input.h"
#include "platform/posix/terminal/terminal_session.h"
#include "platform/terminal_protocol/key_stream.h"

namespace {

bool g_break_pressed = false;

// The decoded keys move into the PC's queue as far as it holds them; the rest wait in the key
// stream, and beyond that in the terminal. The break (Ctrl-\, a break signal, the terminal
// gone) stays pending on the terminal's side; the PC sees it pressed once.
void TakeArrived() {
  while (KeyStream::KeyCount() > 0 && !PcModel::QueueFull()) {
    PcModel::PushKeyWord(KeyStream::TakeKey());
  }
  if (KeyInput::BreakPending() && !g_break_pressed) {
    g_break_pressed = true;
    PcModel::PressBreak();
  }
}

}  // namespace

namespace PcPresent {

// The terminal is brought up to date when the program waits (for a key, a pause, the end),
// so that everything drawn between two waits goes out as one frame: the terminal, which
// draws at most a frame per refresh, would never have shown the drawings between.
void ScreenChanged(Change) {}

void WaitForKeys(int32_t timeout_ms) {
  TakeArrived();
  if (KeyInput::BreakPending()) return;  // nothing is read after the break
  if (timeout_ms != 0) {
    if (PcModel::KeyWaiting()) return;
    TerminalSession::Present();  // the cursor placed since the last present
  }
  TerminalSession::CompleteStart();  // the start-up answers are not keys
  KeyInput::Pump(timeout_ms);
  TakeArrived();
}

}  // namespace PcPresent
