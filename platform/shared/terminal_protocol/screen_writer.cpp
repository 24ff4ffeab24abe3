#include "platform/shared/terminal_protocol/screen_writer.h"

#include <string.h>

#include "platform/shared/pc/cp437.h"

namespace ScreenWriter {
namespace {

constexpr uint16_t kScreenColumns = 80;
constexpr uint16_t kScreenRows = 25;
constexpr size_t kImageBytes = 2u * kScreenColumns * kScreenRows;
constexpr uint8_t kHiddenBit = 0x20;
constexpr uint8_t kLineMask = 0x1F;
constexpr uint8_t kLastCellLine = 7;
constexpr uint8_t kNoShapeSent = 0;  // no shape parameter is 0: every shape goes out
constexpr uint8_t kBlinkBit = 0x80;
constexpr uint8_t kSpace = 0x20;
constexpr uint8_t kEsc = 0x1B;
constexpr uint8_t kBackspace = 0x08;
constexpr uint8_t kLineFeed = 0x0A;  // down one row in the same column: output is not processed
constexpr uint8_t kCarriageReturn = 0x0D;
// Runs of LF or BS longer than this never beat CUD or CUB.
constexpr uint16_t kLongestRepeatedMove = 4;
// A drawing up to this long reaches the terminal in one read and is shown whole; a longer one
// (a repaint, the closing screen) might be shown in parts, the cursor caught on its way
// across the screen, so the cursor is hidden while it is drawn.
constexpr size_t kLongestDrawingShownWhole = 256;

// What the terminal is known to show besides the cells. `known` false: send everything.
struct Colours {
  bool known;
  uint8_t foreground;  // 0-15
  uint8_t background;  // 0-7
  bool blink;
};

// Where the terminal's cursor stands and the colours it writes in: where the next move and
// colour change start from.
struct Pen {
  Colours colours;
  bool position_known;
  uint16_t row;
  uint16_t column;
};

enum Visibility : uint8_t { kVisibilityUnknown, kShown, kHidden };

struct State {
  bool utf8;
  CursorStyle style;
  bool background_erase;
  bool direct_colour;
  uint16_t rows;
  uint16_t columns;
  uint8_t border;
  bool repaint;
  // What the terminal shows, code 0 kept as the space it shows as; after an erase without
  // colours, code 0, which then matches no cell.
  uint8_t shown[kImageBytes];
  Pen pen;
  Visibility visibility;
  uint8_t shape_code;  // the last shape parameter sent; kNoShapeSent: none since the repaint
};

State g_writer;
// The two ways of ending a row (its blank cells drawn, or erased), tried side by side.
OutputBuffer g_drawn_end;
OutputBuffer g_erased_end;
// A frame's drawing, before the decision whether the cursor is hidden meanwhile.
OutputBuffer g_drawing;

uint16_t ShownRows() { return g_writer.rows < kScreenRows ? g_writer.rows : kScreenRows; }
uint16_t ShownColumns() {
  return g_writer.columns < kScreenColumns ? g_writer.columns : kScreenColumns;
}

size_t OffsetOf(uint16_t row, uint16_t column) { return 2u * (row * kScreenColumns + column); }
uint8_t ShownCode(uint8_t code) { return code == 0 ? kSpace : code; }
bool IsBlank(const uint8_t* image, size_t offset) { return ShownCode(image[offset]) == kSpace; }
bool Differs(const uint8_t* image, size_t offset) {
  return g_writer.shown[offset] != ShownCode(image[offset]) ||
         g_writer.shown[offset + 1] != image[offset + 1];
}

// ---- Cursor moves --------------------------------------------------------------------------

// One way of writing a cursor move.
struct Move {
  uint8_t bytes[24];
  uint8_t length;
};

void Add(Move& move, uint8_t byte) {
  if (move.length < sizeof move.bytes) move.bytes[move.length++] = byte;
}
void AddNumber(Move& move, uint32_t value) {
  if (value >= 10) AddNumber(move, value / 10);
  Add(move, static_cast<uint8_t>('0' + value % 10));
}
// CSI count final; the count is left out when it is 1, the default.
void AddCsi(Move& move, uint32_t count, uint8_t final_byte) {
  Add(move, kEsc);
  Add(move, '[');
  if (count != 1) AddNumber(move, count);
  Add(move, final_byte);
}
void AddRepeated(Move& move, uint8_t byte, uint32_t count) {
  for (uint32_t i = 0; i < count; ++i) Add(move, byte);
}
void AddMove(Move& move, const Move& part) {
  for (uint8_t i = 0; i < part.length; ++i) Add(move, part.bytes[i]);
}

// CUP, one-based; "ESC [ H" is the top-left and the column is left out when it is the first.
Move AbsoluteMove(uint16_t row, uint16_t column) {
  Move move{};
  Add(move, kEsc);
  Add(move, '[');
  if (row != 0 || column != 0) AddNumber(move, row + 1u);
  if (column != 0) {
    Add(move, ';');
    AddNumber(move, column + 1u);
  }
  Add(move, 'H');
  return move;
}

// The shortest way from the known position: CUP, or a row part (LFs or CUD down, CUU up)
// followed by a column part (CR to the first column, CUF, CUB or BSs, or CR then CUF). LF
// never scrolls here: the target row is on the terminal.
Move ShortestMove(uint16_t row, uint16_t column) {
  Move best = AbsoluteMove(row, column);
  if (!g_writer.pen.position_known) return best;
  const uint16_t from_row = g_writer.pen.row;
  const uint16_t from_column = g_writer.pen.column;

  Move rows[2]{};
  size_t row_count = 1;  // rows[0]: no row move
  if (row > from_row) {
    const uint16_t down = static_cast<uint16_t>(row - from_row);
    AddCsi(rows[0], down, 'B');
    if (down <= kLongestRepeatedMove) AddRepeated(rows[row_count++], kLineFeed, down);
  } else if (row < from_row) {
    AddCsi(rows[0], static_cast<uint32_t>(from_row - row), 'A');
  }

  Move columns[3]{};
  size_t column_count = 1;  // columns[0]: no column move
  if (column == 0 && from_column != 0) {
    Add(columns[0], kCarriageReturn);
  } else if (column > from_column) {
    AddCsi(columns[0], static_cast<uint32_t>(column - from_column), 'C');
  } else if (column < from_column) {
    const uint16_t left = static_cast<uint16_t>(from_column - column);
    AddCsi(columns[0], left, 'D');
    if (left <= kLongestRepeatedMove) AddRepeated(columns[column_count++], kBackspace, left);
    Add(columns[column_count], kCarriageReturn);
    AddCsi(columns[column_count++], column, 'C');
  }

  for (size_t r = 0; r < row_count; ++r) {
    for (size_t c = 0; c < column_count; ++c) {
      Move move{};
      AddMove(move, rows[r]);
      AddMove(move, columns[c]);
      if (move.length < best.length) best = move;
    }
  }
  return best;
}

void MoveTo(uint16_t row, uint16_t column, OutputBuffer& out) {
  Pen& pen = g_writer.pen;
  if (pen.position_known && pen.row == row && pen.column == column) return;
  const Move move = ShortestMove(row, column);
  Output::AppendBytes(out, move.bytes, move.length);
  pen.position_known = true;
  pen.row = row;
  pen.column = column;
}

// ---- Colours and glyphs --------------------------------------------------------------------

void Parameter(OutputBuffer& out, bool& first, uint32_t value) {
  if (!first) Output::AppendText(out, ";");
  Output::AppendNumber(out, value);
  first = false;
}

bool PenWrites(uint8_t attribute) {
  const Colours& now = g_writer.pen.colours;
  return now.known && now.foreground == (attribute & 0x0F) &&
         now.background == ((attribute >> 4) & 0x07) && now.blink == ((attribute & kBlinkBit) != 0);
}

// The PC's sixteen colours as its colour text modes show them (brown's green halved).
constexpr uint8_t kPcRgb[16][3] = {
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF},
};

// PC colour `colour` as the foreground (38) or background (48) in 24 bits.
void DirectColour(OutputBuffer& out, bool& first, uint32_t selector, uint8_t colour) {
  Parameter(out, first, selector);
  Parameter(out, first, 2);
  for (const uint8_t component : kPcRgb[colour]) Parameter(out, first, component);
}

// SGR for a PC attribute: colours 0-7 as 30-37, the intensity bit as 90-97, background
// 40-47, or each in 24 bits; bit 7 as blink. Going back from a bright colour also sends 22,
// because the Linux console keeps the intensity that 90-97 set.
void SetAttribute(uint8_t attribute, OutputBuffer& out) {
  if (PenWrites(attribute)) return;
  const uint8_t foreground = attribute & 0x0F;
  const uint8_t background = (attribute >> 4) & 0x07;
  const bool blink = (attribute & kBlinkBit) != 0;
  Colours& now = g_writer.pen.colours;
  bool first = true;
  Output::AppendText(out, "\x1b[");
  if (!now.known) {
    Parameter(out, first, 0);
    if (blink) Parameter(out, first, 5);
  } else if (now.blink != blink) {
    Parameter(out, first, blink ? 5 : 25);
  }
  const bool direct = g_writer.direct_colour;
  if (!now.known || now.foreground != foreground) {
    if (direct) {
      DirectColour(out, first, 38, foreground);
    } else {
      if (now.known && now.foreground >= 8 && foreground < 8) Parameter(out, first, 22);
      Parameter(out, first, (foreground < 8 ? 30u : 90u) + kAnsiColour[foreground & 7]);
    }
  }
  if (!now.known || now.background != background) {
    if (direct) {
      DirectColour(out, first, 48, background);
    } else {
      Parameter(out, first, 40u + kAnsiColour[background]);
    }
  }
  Output::AppendText(out, "m");
  now = Colours{true, foreground, background, blink};
}

// The bytes of a glyph; returns their count.
uint8_t GlyphBytes(uint8_t code, uint8_t* bytes) {
  if (g_writer.utf8) return Cp437::EncodeUtf8(code, bytes);
  bytes[0] = Cp437::AsciiSubstitute(code);
  return 1;
}

void Glyph(uint8_t code, OutputBuffer& out) {
  uint8_t bytes[3];
  Output::AppendBytes(out, bytes, GlyphBytes(code, bytes));
}

// Writing a glyph moves the cursor on. With autowrap off the cursor stays in the last column;
// terminals differ on what that means for the next character, so the next cell always moves
// explicitly.
void Advance() {
  Pen& pen = g_writer.pen;
  if (++pen.column >= g_writer.columns) pen.position_known = false;
}

// ---- Cells ---------------------------------------------------------------------------------

// True when the unchanged cells from the cursor to `column` on its row can be written again
// in fewer bytes than a move over them: one byte each, in the pen's colours.
bool RewritingIsShorter(const uint8_t* image, uint16_t row, uint16_t column) {
  const Pen& pen = g_writer.pen;
  if (!pen.position_known || pen.row != row || pen.column >= column) return false;
  if (column - pen.column >= ShortestMove(row, column).length) return false;
  for (uint16_t at = pen.column; at < column; ++at) {
    const size_t offset = OffsetOf(row, at);
    uint8_t bytes[3];
    if (!PenWrites(image[offset + 1]) || GlyphBytes(image[offset], bytes) != 1) return false;
  }
  return true;
}

void DrawCell(const uint8_t* image, uint16_t row, uint16_t column, OutputBuffer& out) {
  if (RewritingIsShorter(image, row, column)) {
    for (uint16_t at = g_writer.pen.column; at < column; ++at) {
      Glyph(image[OffsetOf(row, at)], out);
      Advance();
    }
  }
  MoveTo(row, column, out);
  const size_t offset = OffsetOf(row, column);
  SetAttribute(image[offset + 1], out);
  Glyph(image[offset], out);
  Advance();
}

void DrawChanged(const uint8_t* image, uint16_t row, uint16_t from, uint16_t to,
                 OutputBuffer& out) {
  for (uint16_t column = from; column < to; ++column) {
    if (Differs(image, OffsetOf(row, column))) DrawCell(image, row, column, out);
  }
}

// A blank in this attribute can be made by erasing: the terminal erases in the current
// background; the PC's blink is not part of an erase; on a terminal wider than the screen
// EL also erases beyond it, which must keep the border's colour.
bool ErasableBlank(uint8_t attribute) {
  if (!g_writer.background_erase || (attribute & kBlinkBit) != 0) return false;
  return g_writer.columns <= kScreenColumns || ((attribute >> 4) & 7) == (g_writer.border & 7);
}

// A row's changed cells; where its end is blank in one colour and has changed, that end is
// drawn or erased (EL), whichever is shorter.
void DrawRow(const uint8_t* image, uint16_t row, OutputBuffer& out) {
  const uint16_t columns = ShownColumns();
  const uint8_t end_attribute = image[OffsetOf(row, columns - 1) + 1];
  uint16_t tail = columns;
  if (ErasableBlank(end_attribute)) {
    while (tail > 0 && IsBlank(image, OffsetOf(row, tail - 1)) &&
           image[OffsetOf(row, tail - 1) + 1] == end_attribute) {
      --tail;
    }
  }
  bool tail_changed = false;
  for (uint16_t column = tail; column < columns; ++column) {
    tail_changed = tail_changed || Differs(image, OffsetOf(row, column));
  }
  if (!tail_changed) {
    DrawChanged(image, row, 0, columns, out);
    return;
  }
  DrawChanged(image, row, 0, tail, out);
  const Pen before = g_writer.pen;
  Output::Clear(g_drawn_end);
  DrawChanged(image, row, tail, columns, g_drawn_end);
  const Pen drawn = g_writer.pen;
  g_writer.pen = before;
  Output::Clear(g_erased_end);
  MoveTo(row, tail, g_erased_end);
  SetAttribute(end_attribute, g_erased_end);
  Output::AppendText(g_erased_end, "\x1b[K");
  if (g_erased_end.length < g_drawn_end.length) {
    Output::AppendBytes(out, g_erased_end.bytes, g_erased_end.length);
  } else {
    Output::AppendBytes(out, g_drawn_end.bytes, g_drawn_end.length);
    g_writer.pen = drawn;
  }
}

// The blank of the margin beyond the 80x25 screen: the border's colour.
uint8_t BorderBlank() { return static_cast<uint8_t>(((g_writer.border & 7) << 4) | 0x07); }

// On a terminal that erases in its default colours the margin beyond the screen is drawn in
// the border's colour, blank by blank, as far as kMarginBudget reaches (a terminal far larger
// than the screen keeps the rest of its margin in its own colours: the frame must fit).
constexpr size_t kMarginBudget = 32768;

void PaintMargin(OutputBuffer& out) {
  size_t budget = kMarginBudget;
  SetAttribute(BorderBlank(), out);
  for (uint16_t row = 0; row < g_writer.rows && budget > 0; ++row) {
    const uint16_t from = row < kScreenRows ? kScreenColumns : 0;
    if (from >= g_writer.columns) continue;
    MoveTo(row, from, out);
    for (uint16_t column = from; column < g_writer.columns && budget > 0; ++column, --budget) {
      Output::AppendBytes(out, &kSpace, 1);
    }
    g_writer.pen.position_known = false;  // autowrap is off: where it stands is the terminal's
  }
}

// Erases the whole terminal (ED) in the colours of the most common blank of `image` that
// an erase can make, the border's background where none can; on a terminal that erases
// without colours in black (which it erases in anyway), and every cell is drawn afterwards,
// the margin beyond the screen at once.
void ClearTerminal(const uint8_t* image, OutputBuffer& out) {
  uint16_t blanks[256] = {};
  constexpr uint8_t kPlainBlank = 0x07;
  uint8_t erase_attribute = g_writer.background_erase ? BorderBlank() : kPlainBlank;
  uint16_t most = 0;
  for (uint16_t row = 0; row < ShownRows(); ++row) {
    for (uint16_t column = 0; column < ShownColumns(); ++column) {
      const size_t offset = OffsetOf(row, column);
      const uint8_t attribute = image[offset + 1];
      if (!IsBlank(image, offset) || !ErasableBlank(attribute)) continue;
      // ED also erases the rows below the screen, which must keep the border's colour.
      if (g_writer.rows > kScreenRows && ((attribute >> 4) & 7) != (g_writer.border & 7)) continue;
      if (++blanks[attribute] > most) {
        most = blanks[attribute];
        erase_attribute = attribute;
      }
    }
  }
  g_writer.pen.colours.known = false;
  SetAttribute(erase_attribute, out);
  Output::AppendText(out, "\x1b[2J");
  g_writer.pen.position_known = false;
  for (size_t offset = 0; offset < kImageBytes; offset += 2) {
    g_writer.shown[offset] = g_writer.background_erase ? kSpace : 0;
    g_writer.shown[offset + 1] = erase_attribute;
  }
  if (!g_writer.background_erase) PaintMargin(out);
}

bool AnyChange(const uint8_t* image) {
  for (uint16_t row = 0; row < ShownRows(); ++row) {
    for (uint16_t column = 0; column < ShownColumns(); ++column) {
      if (Differs(image, OffsetOf(row, column))) return true;
    }
  }
  return false;
}

void Hide(OutputBuffer& out) {
  if (g_writer.visibility == kHidden) return;
  Output::AppendText(out, "\x1b[?25l");
  g_writer.visibility = kHidden;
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
  const bool wanted = (cursor.start_line & kHiddenBit) == 0 && cursor.row < ShownRows() &&
                      cursor.column < ShownColumns();
  const uint8_t code = ShapeCode(cursor);
  if (code != g_writer.shape_code) {
    Output::AppendText(out, "\x1b[");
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
  g_writer.background_erase = true;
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
  g_writer.pen = Pen{};
  g_writer.visibility = kVisibilityUnknown;
  g_writer.shape_code = kNoShapeSent;
}

void SetDirectColour(bool direct) {
  if (direct == g_writer.direct_colour) return;
  g_writer.direct_colour = direct;
  g_writer.repaint = true;
}

void SetBackgroundErase(bool erases_in_colour) {
  if (erases_in_colour == g_writer.background_erase) return;
  g_writer.background_erase = erases_in_colour;
  g_writer.repaint = true;
}

void Render(const uint8_t* image, const Cursor& cursor, OutputBuffer& out) {
  Output::Clear(g_drawing);
  if (g_writer.repaint) {
    ClearTerminal(image, g_drawing);
    g_writer.repaint = false;
  }
  if (AnyChange(image)) {
    for (uint16_t row = 0; row < ShownRows(); ++row) DrawRow(image, row, g_drawing);
    for (size_t offset = 0; offset < kImageBytes; offset += 2) {
      g_writer.shown[offset] = ShownCode(image[offset]);
      g_writer.shown[offset + 1] = image[offset + 1];
    }
  }
  if (g_drawing.length > kLongestDrawingShownWhole) Hide(out);
  Output::AppendBytes(out, g_drawing.bytes, g_drawing.length);
  ShowCursor(cursor, out);
}

}  // namespace ScreenWriter
