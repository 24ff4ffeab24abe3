// Text that reaches the PC's screen without the program drawing it: the BIOS teletype, and
// the lines a console would keep of the screen at the end.
#include "platform/shared/pc/pc_model.h"

namespace PcModel {
namespace {

constexpr uint8_t kLastRow = kRows - 1;
constexpr uint8_t kLastColumn = kColumns - 1;
constexpr uint16_t kRowBytes = 2 * kColumns;

constexpr uint8_t kBell = 0x07;
constexpr uint8_t kBackspace = 0x08;
constexpr uint8_t kLineFeed = 0x0A;
constexpr uint8_t kCarriageReturn = 0x0D;

// The codes that show nothing: 0 and FFh draw as blanks in code page 437.
bool IsBlank(uint8_t code) { return code == 0 || code == ' ' || code == 0xFF; }

void ScrollUp(uint8_t* memory) {
  for (uint16_t i = 0; i < kScreenBytes - kRowBytes; ++i) memory[i] = memory[i + kRowBytes];
  for (uint16_t i = kScreenBytes - kRowBytes; i < kScreenBytes; i += 2) {
    memory[i] = kBlankCharacter;
    memory[i + 1] = kBlankAttribute;
  }
}

void LineFeed(Cursor& cursor, uint8_t* memory) {
  if (cursor.row < kLastRow) {
    ++cursor.row;
  } else {
    ScrollUp(memory);
  }
}

}  // namespace

void Teletype(uint8_t character) {
  Cursor& cursor = Attached().cursor;
  uint8_t* memory = VisibleMemory();
  if (cursor.row > kLastRow) cursor.row = kLastRow;
  if (cursor.column > kLastColumn) cursor.column = kLastColumn;
  switch (character) {
    case kBell:
      return;
    case kBackspace:
      if (cursor.column > 0) --cursor.column;
      return;
    case kCarriageReturn:
      cursor.column = 0;
      return;
    case kLineFeed:
      LineFeed(cursor, memory);
      return;
    default:
      break;
  }
  memory[cursor.row * kRowBytes + cursor.column * 2] = character;
  if (++cursor.column == kColumns) {
    cursor.column = 0;
    LineFeed(cursor, memory);
  }
}

uint8_t FinalScreenRows() {
  const uint8_t row = Attached().cursor.row;
  return static_cast<uint8_t>((row > kLastRow ? kLastRow : row) + 1);
}

uint8_t FinalScreenLine(uint8_t row, uint8_t* text) {
  const uint8_t* cells = VisibleMemory() + row * kRowBytes;
  uint8_t length = kColumns;
  while (length > 0 && IsBlank(cells[2 * (length - 1)])) --length;
  for (uint8_t column = 0; column < length; ++column) {
    const uint8_t code = cells[2 * column];
    text[column] = IsBlank(code) ? ' ' : code;
  }
  return length;
}

}  // namespace PcModel
