// Systems without a console speaker call: the terminal's bell stands for every tone.
#include "platform/terminal/speaker.h"
#include "platform/terminal/terminal_session.h"

namespace Speaker {

void Start(int) {}
void ToneOn(uint16_t) { TerminalSession::Bell(); }
void ToneOff() {}

}  // namespace Speaker
