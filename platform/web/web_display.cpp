// The PC text display for the page, modelled in memory; writing the visible segment or
// moving the cursor tells the page to draw.
#include "platform/web/web_display.h"

#include "platform/platform.h"
#include "platform/web/web_host.h"

namespace {

constexpr uint8_t kColourText80 = 3;
constexpr uint8_t kMonochromeText = 7;
constexpr uint8_t kBlankCharacter = ' ';
constexpr uint8_t kBlankAttribute = 0x07;
constexpr uint8_t kStartUpStartLine = 6;  // the underline of an 8-line cell
constexpr uint8_t kStartUpEndLine = 7;
constexpr uint8_t kRows = 25;
constexpr uint8_t kColumns = 80;
constexpr uint16_t kRowBytes = 2 * kColumns;

struct Display {
  uint8_t monochrome_memory[Platform::kScreenBytes];  // segment B000h
  uint8_t colour_memory[Platform::kScreenBytes];      // segment B800h
  uint8_t mode;
  uint16_t columns;
  uint8_t row, column, start_line, end_line;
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

void BlankCells(uint8_t* cells, uint16_t length) {
  for (uint16_t i = 0; i < length; i += 2) {
    cells[i] = kBlankCharacter;
    cells[i + 1] = kBlankAttribute;
  }
}

// Modes 0 and 1 are 40-column text; the rest the system meets have 80.
uint16_t ColumnsOfMode(uint8_t mode) { return mode <= 1 ? 40 : 80; }

}  // namespace

namespace WebDisplay {

void Reset() {
  BlankCells(g_display.monochrome_memory, Platform::kScreenBytes);
  BlankCells(g_display.colour_memory, Platform::kScreenBytes);
  g_display.mode = kColourText80;
  g_display.columns = kColumns;
  g_display.row = 0;
  g_display.column = 0;
  g_display.start_line = kStartUpStartLine;
  g_display.end_line = kStartUpEndLine;
  g_display.border = 0;
}

uint8_t* VisibleMemory() { return Visible(); }

uint32_t PackedCursor() {
  return uint32_t{g_display.row} | uint32_t{g_display.column} << 8 |
         uint32_t{g_display.start_line} << 16 | uint32_t{g_display.end_line} << 24;
}

void PlaceCursor(uint8_t row, uint8_t column) {
  g_display.row = row;
  g_display.column = column;
}

uint8_t Border() { return g_display.border; }

void TeletypeWrite(uint8_t ch) {
  uint8_t* memory = Visible();
  // A cursor placed off the 80x25 screen writes on its last row or column.
  if (g_display.row >= kRows) g_display.row = kRows - 1;
  if (g_display.column >= kColumns) g_display.column = kColumns - 1;
  if (ch == '\r') {
    g_display.column = 0;
    return;
  }
  if (ch == '\n') {
    if (g_display.row < kRows - 1) {
      ++g_display.row;
      return;
    }
    __builtin_memmove(memory, memory + kRowBytes, Platform::kScreenBytes - kRowBytes);
    BlankCells(memory + Platform::kScreenBytes - kRowBytes, kRowBytes);
    return;
  }
  if (ch == '\a') return;
  memory[uint16_t{g_display.row} * kRowBytes + uint16_t{g_display.column} * 2u] = ch;
  if (++g_display.column == kColumns) {
    g_display.column = 0;
    TeletypeWrite('\n');
  }
}

}  // namespace WebDisplay

namespace Platform {

void ReadDisplayMemory(uint16_t segment, uint8_t* image) {
  __builtin_memcpy(image, Memory(segment), kScreenBytes);
}

void WriteDisplayMemory(uint16_t segment, const uint8_t* image) {
  uint8_t* memory = Memory(segment);
  __builtin_memcpy(memory, image, kScreenBytes);
  if (memory == Visible()) host_present();
}

uint8_t BiosVideoMode() { return g_display.mode; }
uint16_t BiosColumnCount() { return g_display.columns; }

// The page always shows 80x25; a mode change blanks the new mode's memory and homes the
// cursor, as the BIOS does.
void VideoSetMode(uint8_t mode) {
  g_display.mode = mode;
  g_display.columns = ColumnsOfMode(mode);
  BlankCells(Visible(), kScreenBytes);
  g_display.row = 0;
  g_display.column = 0;
  host_present();
}

void VideoSetCursorType(uint8_t start_line, uint8_t end_line) {
  g_display.start_line = start_line;
  g_display.end_line = end_line;
  host_present();
}

void VideoSetCursorPosition(uint8_t row, uint8_t column) {
  g_display.row = row;
  g_display.column = column;
  host_present();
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

void VideoSetBorder(uint8_t colour) {
  g_display.border = colour;
  host_present();
}

}  // namespace Platform
