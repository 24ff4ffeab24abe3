// The terminal itself: its settings, raw mode, the alternate screen, and putting everything
// back as it was found on every way out.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "platform/shared/terminal_protocol/screen_writer.h"
#include "platform/shared/terminal_protocol/terminal_replies.h"

namespace TerminalControl {

// What the terminal can do, from TERM and the locale. Whether its alternate screen works is
// asked of the terminal itself (SetAlternateScreen).
struct Capabilities {
  bool utf8;  // the locale's codeset is UTF-8
  ScreenWriter::CursorStyle cursor_style;
  bool direct_colour;  // the terminal says it has 24-bit colour
};

// Capabilities for terminal type `term` in a locale that is UTF-8 or not; `colorterm`: the
// COLORTERM variable (null when unset), "truecolor" or "24bit" where the terminal has
// 24-bit colour.
Capabilities Probe(const char* term, bool utf8, const char* colorterm);

// Remembers the terminal's settings (input on `input_fd`, output on `output_fd`) and builds
// the texts that enter and restore the screen, for every answer about the alternate screen,
// so that a signal handler can put everything back without building anything. The output
// goes through a description of the terminal's own, opened non-blocking, so that a terminal
// that stops reading never holds the program in a write (the shell's description stays as
// it was); where the output is non-blocking already, or none can be opened, through
// `output_fd` itself. False when the settings cannot be read.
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
// The cursor colour the terminal answered it had (OSC 12's name for it, `length` bytes, not
// ended): the program's screen gives the cursor a colour of its own, and every restore puts
// this one back. Without it the colour is left alone. Only before the program's screen is
// first entered (and only for a terminal whose cursor is set by DECSCUSR).
void SetFoundCursorColour(const char* name, size_t length);
// The cursor style the terminal answered it had (DECSCUSR's parameter): every restore puts it
// back exactly. Without it a restore resets a shape the program changed to the terminal's
// default (CSI 0 SP q). Also once the screen is up (an answer that came late): a signal
// handler's restore finds the sequences whole before and after.
void SetFoundCursorStyle(uint8_t style);
// Raw input as EnterRawInput, then EnterProgramScreen. False when the settings are refused.
bool EnterProgramMode();
// The program's screen (the alternate screen unless the terminal ignores it), autowrap off,
// the keypad's application mode (terminfo's smkx: st's Ins and Del then send CSI 2 ~ and
// CSI 3 ~), the kitty keys when used, the cursor in a colour of its own (where the terminal
// said which colour it had). Where the screen is up already (a continue without a stop) only the
// modes are set again: nothing is entered or pushed twice. Pre: raw input.
void EnterProgramScreen();
// The program has changed the cursor's shape: leaving resets it to the terminal's default.
void NoteCursorShapeChanged();
// Settings as found; once the program's screen was entered, also the cursor's colour put back,
// the kitty flags popped, the main screen (or a cleared one where the alternate screen is
// ignored or not known to work), colours reset, cursor visible in the shape found, the
// keypad's numeric mode (rmkx), autowrap on; input not yet read is discarded.
// Async-signal-safe. Once the break is pending it does not wait for a stalled terminal: the
// screen's part is dropped and the settings are set without waiting for the output to drain.
void Restore();

// Writes all of `bytes` to the terminal, looping on partial writes and waiting for room on a
// non-blocking terminal. Gives up (false) when the terminal is gone, or, once the break is
// pending, when it stalls: a signal interrupts the write or no room comes in a short while.
bool WriteAll(const uint8_t* bytes, size_t length);
// What WaitReady found ready, as bits.
constexpr int kFdReady = 1;
constexpr int kWakeReady = 2;
constexpr int kRoomReady = 4;
// Waits until `fd` is ready for `events` (POLLIN or POLLOUT), `wake_fd` (-1: none) can be
// read or `room_fd` (-1: none) can take output, at most `timeout_ms` (-1: without limit): the
// bits of what is ready (an error or a hang-up counts, for the read or write that reports
// it), 0 when the time ran out, -1 on a failure or a signal (errno, EINTR). Any descriptor numbers;
// a terminal also where poll cannot wait on one (macOS), by select. Async-signal-safe.
int WaitReady(int fd, short events, int wake_fd, int timeout_ms, int room_fd = -1);
// Writes what the terminal takes of `bytes` now, never waiting for room (where the output is
// non-blocking): how many bytes went, 0 when there is no room, -1 when the terminal is gone.
long WriteWithoutWaiting(const uint8_t* bytes, size_t length);
// The terminal's size; false when it cannot tell.
bool QuerySize(uint16_t& rows, uint16_t& columns);
int InputFd();
int OutputFd();
// The capabilities given to Save.
const Capabilities& CurrentCapabilities();

}  // namespace TerminalControl
