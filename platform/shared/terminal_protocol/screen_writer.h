// The PC's 80x25 text screen drawn on an ECMA-48/xterm terminal, by difference.
//
// Pure: it remembers what it has made the terminal show and appends to an OutputBuffer
// the control sequences and text that bring the terminal to a new image and cursor.
//
// What it sends:
// - CUP, CUU, CUD, CUF, CUB, ED, EL and SGR, CR, LF and BS: ECMA-48, 8.3,
//   https://ecma-international.org/publications-and-standards/standards/ecma-48/
// - SGR 90-97 (bright colours), SGR 38;2 and 48;2 (direct colour), the cursor's visibility
//   (DECTCEM, ESC [ ? 25 h/l) and shape (DECSCUSR): xterm,
//   https://invisible-island.net/xterm/ctlseqs/ctlseqs.html
// - the Linux console's cursor shapes (ESC [ ? n c) and colours:
//   https://www.kernel.org/doc/html/latest/admin-guide/vga-softcursor.html and
//   https://man7.org/linux/man-pages/man4/console_codes.4.html
#pragma once

#include <stdint.h>

#include "platform/shared/terminal_protocol/output_buffer.h"

namespace ScreenWriter {

// The colour map: PC colour 0-7 (black, blue, green, cyan, red, magenta, brown, light grey)
// to ANSI colour 0-7, sent as SGR 30-37 (90-97 with the intensity bit) and 40-47.
inline constexpr uint8_t kAnsiColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// How the terminal takes a cursor shape.
enum CursorStyle : uint8_t {
  kDecscusr,      // ESC [ n SP q, xterm and most emulators
  kLinuxConsole,  // ESC [ ? n c
};

// The video BIOS cursor: position, and the scan lines of an 8-line cell. Bit 5 of
// `start_line` hides it. The scan lines show as an underline or a block from the first
// frame, the start-up ones (the underline, insert mode) included: the terminal's own shape,
// often a block, would read as the overwrite mode.
struct Cursor {
  uint8_t row;
  uint8_t column;
  uint8_t start_line;
  uint8_t end_line;
};

// Forgets everything shown; the next Render repaints the whole terminal. `utf8`: glyphs go
// out as UTF-8, otherwise as ASCII look-alikes. `border`: the PC colour of the area beyond
// the 80x25 screen on a larger terminal.
void Start(bool utf8, CursorStyle style, uint16_t rows, uint16_t columns, uint8_t border);
// The terminal's new size; the next Render repaints everything.
void Resize(uint16_t rows, uint16_t columns);
// The border colour; a change repaints everything.
void SetBorder(uint8_t colour);
// The terminal's contents are unknown (it was used by others meanwhile): repaint.
void RepaintAll();
// Whether the terminal erases (ED, EL) in the current background colour, as xterm, tmux and
// the Linux console do ("bce"); true after Start. Without it blanks are written as cells.
void SetBackgroundErase(bool erases_in_colour);
// Whether the colours go out as the PC's own sixteen in 24 bits (SGR 38;2 and 48;2), for a
// terminal that has direct colour: the form then reads the same in every theme. False after
// Start: the terminal's sixteen ANSI colours, in its palette.
void SetDirectColour(bool direct);

// Appends what makes the terminal show `image` (a 4000-byte screen image) at its top-left and
// the cursor as given, in the fewest bytes it finds: only the cells that differ from what
// it shows (a few unchanged ones rewritten where that is shorter than a move), colours only
// when they change, a blank end of a row by EL, the cheapest cursor move, nothing at all
// when image and cursor are as shown. The cursor is hidden while cells are drawn only when
// the drawing is too long to reach the terminal in one read (a typed digit is the digit
// alone). A repaint erases the terminal to the colour most of its blanks have and draws only
// the cells that differ from that. Cells beyond the terminal's size are left out; the
// cursor is hidden while it stands outside.
void Render(const uint8_t* image, const Cursor& cursor, OutputBuffer& out);

}  // namespace ScreenWriter
