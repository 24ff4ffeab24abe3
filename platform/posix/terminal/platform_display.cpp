// The PC text display on the terminal: display memory, the BIOS data area and the video
// BIOS, modelled in memory. The terminal is brought up to date when the program waits (for a
// key, a pause, the end), so that all the drawing between two waits goes out as one frame.
#include <string.h>

#include "platform/platform.h"
#include "platform/posix/terminal/pc_display.h"
#include "platform/posix/terminal/terminal_session.h"

namespace {

constexpr uint8_t kColourText80 = 3;
constexpr uint8_t kMonochromeText = 7;
constexpr uint8_t kBlankAttribute = 0x07;
constexpr uint8_t kStartUpStartLine = 6;  // the underline of an 8-line cell
constexpr uint8_t kStartUpEndLine = 7;
constexpr uint8_t kLineMask = 0x1F;

struct Display {
  uint8_t monochrome_memory[Platform::kScreenBytes];  // segment B000h
  uint8_t colour_memory[Platform::kScreenBytes];      // segment B800h
  uint8_t mode;
  uint16_t columns;
  uint8_t row, column, start_line, end_line;
  bool shape_set;
  uint8_t border;
};

Display g_display;

uint8_t* Memory(uint16_t segment) {
  return segment == Platform::kMonochromeSegment ? g_display.monochrome_memory
                                                 : g_display.colour_memory;
}

uint8_t* Visible() {
  return Memory(g_display.mode == kMonochromeText ? Platform::kMonochromeSegment
                                                  : Platform::kColourSegment);
}

void Blank(uint8_t* memory) {
  for (uint16_t i = 0; i < Platform::kScreenBytes; i += 2) {
    memory[i] = 0;
    memory[i + 1] = kBlankAttribute;
  }
}

// Modes 0 and 1 are 40-column text; the rest the system meets have 80.
uint16_t ColumnsOfMode(uint8_t mode) { return mode <= 1 ? 40 : 80; }

}  // namespace

namespace PcDisplay {

void Reset() {
  Blank(g_display.monochrome_memory);
  Blank(g_display.colour_memory);
  g_display.mode = kColourText80;
  g_display.columns = 80;
  g_display.row = 0;
  g_display.column = 0;
  g_display.start_line = kStartUpStartLine;
  g_display.end_line = kStartUpEndLine;
  g_display.shape_set = false;
  g_display.border = 0;
}

const uint8_t* VisibleMemory() { return Visible(); }

ScreenWriter::Cursor Cursor() {
  return ScreenWriter::Cursor{g_display.row, g_display.column, g_display.start_line,
                              g_display.end_line, g_display.shape_set};
}

uint8_t Border() { return g_display.border; }

}  // namespace PcDisplay

namespace Platform {

void ReadDisplayMemory(uint16_t segment, uint8_t* image) {
  memcpy(image, Memory(segment), kScreenBytes);
}

void WriteDisplayMemory(uint16_t segment, const uint8_t* image) {
  memcpy(Memory(segment), image, kScreenBytes);
}

uint8_t BiosVideoMode() { return g_display.mode; }
uint16_t BiosColumnCount() { return g_display.columns; }

// The terminal always shows 80x25; a mode change blanks the new mode's memory and homes the
// cursor, as the BIOS does.
void VideoSetMode(uint8_t mode) {
  g_display.mode = mode;
  g_display.columns = ColumnsOfMode(mode);
  Blank(Visible());
  g_display.row = 0;
  g_display.column = 0;
}

// The terminal follows at the next wait, not with a write of its own. Only
// scan lines other than the start-up ones take the terminal's shape over; hiding and showing
// keep the lines and so leave the shape alone.
void VideoSetCursorType(uint8_t start_line, uint8_t end_line) {
  g_display.start_line = start_line;
  g_display.end_line = end_line;
  g_display.shape_set =
      (start_line & kLineMask) != kStartUpStartLine || (end_line & kLineMask) != kStartUpEndLine;
}

void VideoSetCursorPosition(uint8_t row, uint8_t column) {
  g_display.row = row;
  g_display.column = column;
}

void VideoReadCursor(uint8_t& row, uint8_t& column, uint8_t& start_line, uint8_t& end_line) {
  row = g_display.row;
  column = g_display.column;
  start_line = g_display.start_line;
  end_line = g_display.end_line;
}

void VideoReadMode(uint8_t& mode, uint8_t& columns) {
  mode = g_display.mode;
  columns = static_cast<uint8_t>(g_display.columns);
}

void VideoSetBorder(uint8_t colour) { g_display.border = colour; }

}  // namespace Platform
