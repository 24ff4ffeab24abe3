// The program's time on the terminal: entering it, showing the display on it, following
// resizes, stops and continues, and leaving it.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "platform/terminal/terminal_control.h"

namespace TerminalSession {

// Enters raw input and asks the terminal what it can do; the program starts meanwhile. Pre:
// TerminalControl::Save and TerminalSignals::Install have run. False when the terminal
// refuses raw mode.
bool Start(const TerminalControl::Capabilities& capabilities);
// Reads the terminal's answers (in a wait bounded from Start) and enters the program's
// screen; nothing after the first call. Before anything reads the terminal's input or
// writes to it: the first Present calls it.
void CompleteStart();
// Makes the terminal show the visible display memory and the cursor (CompleteStart first):
// one write, only the differences (and a bell rung since the last); nothing when nothing
// changed. Called when the program is about to wait, so that everything drawn since the last
// wait is one frame.
void Present();
// Rings the terminal's bell with the next frame, after its drawing.
void Bell();
// Uses the start-up answers that came after the start-up wait (the cursor's style, put back
// at the end): after every read of the terminal's input.
void TakeLateAnswers();
// Acts on the signals that arrived: a resize repaints at once; a stop restores the terminal,
// stops, and on continuing re-enters the program mode and repaints everything.
void HandleSignals();
// Puts the terminal back as it was found.
void End();

}  // namespace TerminalSession
