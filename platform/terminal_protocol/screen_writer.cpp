#include "platform/terminal_protocol/screen_writer.h"

#include <string.h>

#include "platform/terminal_protocol/cp437.h"

namespace ScreenWriter {
namespace {

constexpr uint16_t kScreenColumns = 80;
constexpr uint16_t kScreenRows = 25;
constexpr size_t kImageBytes = 2u * kScreenColumns * kScreenRows;
constexpr uint8_t kHiddenBit = 0x20;
constexpr uint8_t kLineMask = 0x1F;
constexpr uint8_t kLastCellLine = 7;
constexpr uint8_t kDefaultShape = 0;  // DECSCUSR 0 and the Linux console's 0: the default

// What the terminal is known to show besides the cells. `known` false: send everything.
struct Colours {
  bool known;
  uint8_t foreground;  // 0-15
  uint8_t background;  // 0-7
  bool blink;
};

enum Visibility : uint8_t { kVisibilityUnknown, kShown, kHidden };

struct State {
  bool utf8;
  CursorStyle style;
  uint16_t rows;
  uint16_t columns;
  uint8_t border;
  bool repaint;
  uint8_t shown[kImageBytes];
  Colours colours;
  bool position_known;
  uint16_t row;  // where the terminal's cursor is, when position_known
  uint16_t column;
  Visibility visibility;
  uint8_t shape_code;  // the last shape parameter sent; kDefaultShape: the terminal's own
  // A cursor with shape_set has come: from then on the scan lines always show as an underline
  // or a block, because the terminal's own shape (often a block) would now read as the
  // overwrite mode. A repaint keeps it; only Start forgets it.
  bool shape_chosen;
};

State g_writer;

void Csi(OutputBuffer& out) { Output::AppendText(out, "\x1b["); }

void MoveTo(uint16_t row, uint16_t column, OutputBuffer& out) {
  if (g_writer.position_known && g_writer.row == row) {
    if (g_writer.column == column) return;
    if (g_writer.column < column) {  // CUF: forward on the same row
      Csi(out);
      if (column - g_writer.column > 1) Output::AppendNumber(out, column - g_writer.column);
      Output::AppendText(out, "C");
      g_writer.column = column;
      return;
    }
  }
  Csi(out);  // CUP, one-based; "ESC [ H" is the top-left
  if (row != 0 || column != 0) Output::AppendNumber(out, row + 1u);
  if (column != 0) {
    Output::AppendText(out, ";");
    Output::AppendNumber(out, column + 1u);
  }
  Output::AppendText(out, "H");
  g_writer.position_known = true;
  g_writer.row = row;
  g_writer.column = column;
}

void Parameter(OutputBuffer& out, bool& first, uint32_t value) {
  if (!first) Output::AppendText(out, ";");
  Output::AppendNumber(out, value);
  first = false;
}

// SGR for a PC attribute: colours 0-7 as 30-37, the intensity bit as 90-97, background
// 40-47, bit 7 as blink. Going back from a bright colour also sends 22, because the Linux
// console keeps the intensity that 90-97 set.
void SetAttribute(uint8_t attribute, OutputBuffer& out) {
  const uint8_t foreground = attribute & 0x0F;
  const uint8_t background = (attribute >> 4) & 0x07;
  const bool blink = (attribute & 0x80) != 0;
  Colours& now = g_writer.colours;
  if (now.known && now.foreground == foreground && now.background == background &&
      now.blink == blink) {
    return;
  }
  bool first = true;
  Csi(out);
  if (!now.known) {
    Parameter(out, first, 0);
    if (blink) Parameter(out, first, 5);
  } else if (now.blink != blink) {
    Parameter(out, first, blink ? 5 : 25);
  }
  if (!now.known || now.foreground != foreground) {
    if (now.known && now.foreground >= 8 && foreground < 8) Parameter(out, first, 22);
    Parameter(out, first, (foreground < 8 ? 30u : 90u) + kAnsiColour[foreground & 7]);
  }
  if (!now.known || now.background != background) {
    Parameter(out, first, 40u + kAnsiColour[background]);
  }
  Output::AppendText(out, "m");
  now = Colours{true, foreground, background, blink};
}

void Glyph(uint8_t code, OutputBuffer& out) {
  uint8_t bytes[3];
  if (g_writer.utf8) {
    Output::AppendBytes(out, bytes, Cp437::EncodeUtf8(code, bytes));
  } else {
    bytes[0] = Cp437::AsciiSubstitute(code);
    Output::AppendBytes(out, bytes, 1);
  }
}

// Clears the whole terminal in the border colour (on terminals that erase in the current
// background) and forgets the colours and the cursor position.
void ClearTerminal(OutputBuffer& out) {
  Output::AppendText(out, "\x1b[0;");
  Output::AppendNumber(out, 40u + kAnsiColour[g_writer.border & 7]);
  Output::AppendText(out, "m\x1b[2J");
  g_writer.colours.known = false;
  g_writer.position_known = false;
}

void DrawCells(const uint8_t* image, OutputBuffer& out) {
  const uint16_t rows = g_writer.rows < kScreenRows ? g_writer.rows : kScreenRows;
  const uint16_t columns = g_writer.columns < kScreenColumns ? g_writer.columns : kScreenColumns;
  for (uint16_t row = 0; row < rows; ++row) {
    for (uint16_t column = 0; column < columns; ++column) {
      const size_t offset = 2u * (row * kScreenColumns + column);
      if (!g_writer.repaint && g_writer.shown[offset] == image[offset] &&
          g_writer.shown[offset + 1] == image[offset + 1]) {
        continue;
      }
      MoveTo(row, column, out);
      SetAttribute(image[offset + 1], out);
      Glyph(image[offset], out);
      // With autowrap off the cursor stays in the last column; terminals differ on what
      // that means for the next character, so the next cell always moves explicitly.
      if (++g_writer.column >= g_writer.columns) g_writer.position_known = false;
    }
  }
}

// The shape parameter for the scan lines: DECSCUSR 3 (blinking underline) or 1 (blinking
// block); on the Linux console 2 (underline) to 6 (full block) by the share of the cell.
uint8_t ShapeCode(const Cursor& cursor) {
  uint8_t start = cursor.start_line & kLineMask;
  uint8_t end = cursor.end_line & kLineMask;
  if (start > kLastCellLine) start = kLastCellLine;
  if (end > kLastCellLine) end = kLastCellLine;
  const uint8_t height = start > end ? 8 : static_cast<uint8_t>(end - start + 1);
  if (g_writer.style == kDecscusr) return height <= 3 ? 3 : 1;
  constexpr uint8_t kLinuxByHeight[9] = {2, 2, 2, 3, 4, 5, 5, 6, 6};
  return kLinuxByHeight[height];
}

void ShowCursor(const Cursor& cursor, OutputBuffer& out) {
  const uint16_t rows = g_writer.rows < kScreenRows ? g_writer.rows : kScreenRows;
  const uint16_t columns = g_writer.columns < kScreenColumns ? g_writer.columns : kScreenColumns;
  const bool wanted =
      (cursor.start_line & kHiddenBit) == 0 && cursor.row < rows && cursor.column < columns;
  if (cursor.shape_set) g_writer.shape_chosen = true;
  const uint8_t code = g_writer.shape_chosen ? ShapeCode(cursor) : kDefaultShape;
  if (code != g_writer.shape_code) {
    Csi(out);
    if (g_writer.style == kDecscusr) {
      Output::AppendNumber(out, code);
      Output::AppendText(out, " q");
    } else {
      Output::AppendText(out, "?");
      Output::AppendNumber(out, code);
      Output::AppendText(out, "c");
    }
    g_writer.shape_code = code;
  }
  if (wanted) MoveTo(cursor.row, cursor.column, out);
  const Visibility visibility = wanted ? kShown : kHidden;
  if (g_writer.visibility != visibility) {
    Output::AppendText(out, wanted ? "\x1b[?25h" : "\x1b[?25l");
    g_writer.visibility = visibility;
  }
}

}  // namespace

void Start(bool utf8, CursorStyle style, uint16_t rows, uint16_t columns, uint8_t border) {
  g_writer = State{};
  g_writer.utf8 = utf8;
  g_writer.style = style;
  g_writer.rows = rows;
  g_writer.columns = columns;
  g_writer.border = border;
  g_writer.repaint = true;
}

void Resize(uint16_t rows, uint16_t columns) {
  g_writer.rows = rows;
  g_writer.columns = columns;
  RepaintAll();
}

void SetBorder(uint8_t colour) {
  if (colour == g_writer.border) return;
  g_writer.border = colour;
  g_writer.repaint = true;
}

void RepaintAll() {
  g_writer.repaint = true;
  g_writer.colours.known = false;
  g_writer.position_known = false;
  g_writer.visibility = kVisibilityUnknown;
  g_writer.shape_code = 0;
}

void Render(const uint8_t* image, const Cursor& cursor, OutputBuffer& out) {
  if (g_writer.repaint || memcmp(g_writer.shown, image, kImageBytes) != 0) {
    // The cursor would flicker across the screen while the cells are drawn.
    if (g_writer.visibility != kHidden) {
      Output::AppendText(out, "\x1b[?25l");
      g_writer.visibility = kHidden;
    }
    if (g_writer.repaint) ClearTerminal(out);
    DrawCells(image, out);
    memcpy(g_writer.shown, image, kImageBytes);
    g_writer.repaint = false;
  }
  ShowCursor(cursor, out);
}

}  // namespace ScreenWriter
