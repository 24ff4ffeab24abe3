// The PC model on the terminal: the session shows it, and the key input types into it.
#include "platform/shared/pc/pc_present.h"
#include "platform/terminal/key_input.h"
#include "platform/terminal/terminal_session.h"

namespace PcPresent {

// The terminal is brought up to date when the program waits (for a key, a pause, the end),
// so that everything drawn between two waits goes out as one frame: the terminal, which
// draws at most a frame per refresh, would never have shown the drawings between.
void ScreenChanged(Change) {}

void ShowScreen() { TerminalSession::Present(); }

// The keys go into the PC's queue as they are decoded; beyond a full one they are lost, and
// the terminal is read on, so that the break is seen behind them.
void TakeInput(Wait wait) {
  TerminalSession::CompleteStart();  // the start-up answers are not keys
  KeyInput::Pump(wait == kWait ? -1 : 0);
}

// Ctrl-\, a break signal, the terminal gone.
bool InputClosed() { return KeyInput::BreakPending(); }

}  // namespace PcPresent
