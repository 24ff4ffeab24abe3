// The terminal itself: its settings, raw mode, the alternate screen, and putting everything
// back as it was found on every way out.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "platform/terminal_protocol/screen_writer.h"
#include "platform/terminal_protocol/terminal_replies.h"

namespace TerminalControl {

// What the terminal can do, from TERM and the locale. Whether its alternate screen works is
// asked of the terminal itself (SetAlternateScreen).
struct Capabilities {
  bool utf8;  // the locale's codeset is UTF-8
  ScreenWriter::CursorStyle cursor_style;
};

// Capabilities for terminal type `term` in a locale that is UTF-8 or not.
Capabilities Probe(const char* term, bool utf8);

// Remembers the terminal's settings (input on `input_fd`, output on `output_fd`) and builds
// the texts that enter and restore the screen, for every answer about the alternate screen,
// so that a signal handler can put everything back without building anything. False when
// the settings cannot be read.
bool Save(int input_fd, int output_fd, const Capabilities& capabilities);
// Raw input (no echo, no line editing, no signals from keys, no flow control, no CR/NL
// translation), the screen left as it is: for the start-up exchange. False when the settings
// are refused.
bool EnterRawInput();
// What the terminal answered about its alternate screen (until then: not known). Only before
// the program's screen is first entered.
void SetAlternateScreen(TerminalReplies::AlternateScreen alternate);
// The terminal has the kitty keyboard protocol: entering the program's screen pushes its
// "disambiguate escape codes" (CSI > 1 u), and every restore pops it (CSI < u) first. Only
// before the program's screen is first entered.
void UseKittyKeys();
// Raw input as EnterRawInput, then EnterProgramScreen. False when the settings are refused.
bool EnterProgramMode();
// The program's screen (the alternate screen unless the terminal ignores it), autowrap off,
// the kitty keys when used. Pre: raw input.
void EnterProgramScreen();
// The program has changed the cursor's shape: leaving resets it to the terminal's default.
void NoteCursorShapeChanged();
// Settings as found; once the program's screen was entered, also the kitty flags popped, the
// main screen (or a cleared one where the alternate screen is ignored or not known to work),
// colours reset, cursor visible in the default shape, autowrap on; input not yet read is
// discarded.
// Async-signal-safe. Once the break is pending it does not wait for a stalled terminal: the
// screen's part is dropped and the settings are set without waiting for the output to drain.
void Restore();

// Writes all of `bytes` to the terminal, looping on partial writes and waiting for room on a
// non-blocking terminal. Gives up (false) when the terminal is gone, or, once the break is
// pending, when it stalls: a signal interrupts the write or no room comes in a short while.
bool WriteAll(const uint8_t* bytes, size_t length);
// The terminal's size; false when it cannot tell.
bool QuerySize(uint16_t& rows, uint16_t& columns);
int InputFd();
int OutputFd();
// The capabilities given to Save.
const Capabilities& CurrentCapabilities();

}  // namespace TerminalControl
