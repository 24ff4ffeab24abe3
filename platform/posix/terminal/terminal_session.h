// The program's time on the terminal: entering it, showing the display on it, following
// resizes, stops and continues, and leaving it.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "platform/posix/terminal/terminal_control.h"

namespace TerminalSession {

// Asks the terminal what it can do (in a bounded wait), enters the program mode and paints
// the display. Pre: TerminalControl::Save and
// TerminalSignals::Install have run. False when the terminal refuses raw mode.
bool Start(const TerminalControl::Capabilities& capabilities);
// Makes the terminal show the visible display memory and the cursor: one write, only the
// differences; nothing when nothing changed.
void Present();
// Rings the terminal's bell at once.
void Bell();
// Acts on the signals that arrived: a resize repaints at once; a stop restores the terminal,
// stops, and on continuing re-enters the program mode and repaints everything.
void HandleSignals();
// Puts the terminal back as it was found.
void End();

}  // namespace TerminalSession
