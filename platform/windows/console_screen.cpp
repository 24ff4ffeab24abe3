/*
 * Shows the PC's display memory in a console screen buffer of its own, leaving the user's buffer
 * and its text untouched behind it. Start opens the one and creates the other, Present then draws
 * only what differs from the image kept of the last call, and Restore brings the user's buffer
 * back. After Restore, Present does nothing, while WriteUserText still writes to the user's
 * buffer.
 */
#include "platform/windows/console_screen.h"

#include "platform/windows/console_cells.h"
#include "platform/windows/win32.h"

namespace ConsoleScreen {
namespace {

constexpr uint16_t kScreenBytes = 2u * ConsoleCells::kColumns * ConsoleCells::kRows;

HANDLE g_user_buffer = INVALID_HANDLE_VALUE;
CONSOLE_CURSOR_INFO g_user_cursor;
HANDLE g_own_buffer = INVALID_HANDLE_VALUE;
// Goes from 0 to 1 once; Start does not clear it.
volatile LONG g_restored = 0;

// What the program's buffer shows, to write only the rows that change.
uint8_t g_shown[kScreenBytes];
// While false, every row counts as changed, so the first Present draws all 25.
bool g_shown_valid = false;
// Matches no cell on the screen, so the first visible position is always sent. The size 0 below
// does the same for the shape, as real sizes start at 1.
COORD g_shown_cursor{-1, -1};
CONSOLE_CURSOR_INFO g_shown_shape{0, FALSE};

static_assert(sizeof(CHAR_INFO) == sizeof(ConsoleCells::Cell), "a cell is a CHAR_INFO");

void WriteRows(const uint8_t* memory, uint8_t first, uint8_t last) {
  CHAR_INFO cells[ConsoleCells::kColumns * ConsoleCells::kRows];
  for (uint8_t row = first; row <= last; ++row) {
    ConsoleCells::Cell converted[ConsoleCells::kColumns];
    ConsoleCells::ConvertRow(memory, row, converted);
    for (uint8_t column = 0; column < ConsoleCells::kColumns; ++column) {
      CHAR_INFO& cell = cells[(row - first) * ConsoleCells::kColumns + column];
      cell.Char.UnicodeChar = static_cast<WCHAR>(converted[column].character);
      cell.Attributes = converted[column].attributes;
    }
  }
  const COORD size{ConsoleCells::kColumns, static_cast<SHORT>(last - first + 1)};
  SMALL_RECT region{0, static_cast<SHORT>(first), ConsoleCells::kColumns - 1,
                    static_cast<SHORT>(last)};
  WriteConsoleOutputW(g_own_buffer, cells, size, COORD{0, 0}, &region);
}

}  // namespace

bool Start() {
  g_user_buffer =
      CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  nullptr, OPEN_EXISTING, 0, nullptr);
  if (g_user_buffer == INVALID_HANDLE_VALUE) return false;
  // Kept for Restore, and for Present as the cursor's size until the program sets one.
  if (!GetConsoleCursorInfo(g_user_buffer, &g_user_cursor)) return false;
  g_own_buffer = CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                           CONSOLE_TEXTMODE_BUFFER, nullptr);
  if (g_own_buffer == INVALID_HANDLE_VALUE) return false;
  // 80x25 where the window allows it; a larger window shows the screen at its top left.
  SetConsoleScreenBufferSize(g_own_buffer, COORD{ConsoleCells::kColumns, ConsoleCells::kRows});
  if (!SetConsoleActiveScreenBuffer(g_own_buffer)) {
    CloseHandle(g_own_buffer);
    // Present tests this handle, so it draws nothing after a failed start.
    g_own_buffer = INVALID_HANDLE_VALUE;
    return false;
  }
  g_shown_valid = false;
  return true;
}

void Present(const uint8_t* memory, uint8_t row, uint8_t column, uint8_t start_line,
             uint8_t end_line, bool shape_set) {
  if (g_own_buffer == INVALID_HANDLE_VALUE || g_restored != 0) return;
  // Runs of changed rows, one write each.
  for (uint8_t first = 0; first < ConsoleCells::kRows; ++first) {
    if (g_shown_valid && !ConsoleCells::RowDiffers(g_shown, memory, first)) continue;
    uint8_t last = first;
    // Rows 3, 4, 5 and 9 changed make two writes, 3 to 5 and 9. A run ends before an unchanged row
    // or at the last row.
    while (last + 1 < ConsoleCells::kRows &&
           (!g_shown_valid || ConsoleCells::RowDiffers(g_shown, memory, last + 1))) {
      ++last;
    }
    WriteRows(memory, first, last);
    first = last;
  }
  // Copied only after the loop, which needs the old image for its comparisons.
  for (uint16_t i = 0; i < kScreenBytes; ++i) g_shown[i] = memory[i];
  g_shown_valid = true;

  // A cursor placed off the screen is hidden, as the PC's display controller shows none
  // there; the console would refuse the position.
  const bool on_screen = row < ConsoleCells::kRows && column < ConsoleCells::kColumns;
  CONSOLE_CURSOR_INFO shape = g_user_cursor;
  const ConsoleCells::CursorShape pc = ConsoleCells::FromScanLines(start_line, end_line);
  if (shape_set) shape.dwSize = pc.size_percent;
  shape.bVisible = pc.visible && on_screen ? TRUE : FALSE;
  if (shape.dwSize != g_shown_shape.dwSize || shape.bVisible != g_shown_shape.bVisible) {
    SetConsoleCursorInfo(g_own_buffer, &shape);
    g_shown_shape = shape;
  }
  const COORD cursor{static_cast<SHORT>(on_screen ? column : 0),
                     static_cast<SHORT>(on_screen ? row : 0)};
  // Off the screen the last position stands, so a return to the same cell only needs the cursor
  // shown again.
  if (on_screen && (cursor.X != g_shown_cursor.X || cursor.Y != g_shown_cursor.Y)) {
    SetConsoleCursorPosition(g_own_buffer, cursor);
    g_shown_cursor = cursor;
  }
}

void Restore() {
  if (g_user_buffer == INVALID_HANDLE_VALUE) return;
  // The exchange lets just one caller through, even when two threads arrive together. The check
  // above comes first, so a call before Start does not use it up.
  if (InterlockedExchange(&g_restored, 1) != 0) return;
  SetConsoleActiveScreenBuffer(g_user_buffer);
  SetConsoleCursorInfo(g_user_buffer, &g_user_cursor);
}

void WriteUserText(const wchar_t* text, size_t length) {
  while (length > 0) {
    const DWORD chunk = length > 4096 ? 4096 : static_cast<DWORD>(length);
    DWORD written = 0;
    // A call may take fewer characters than offered, so the text advances by `written`; stopping
    // at 0 keeps the loop from running forever. 10000 characters go as 4096, 4096 and 1808 when
    // each call takes all.
    if (!WriteConsoleW(g_user_buffer, text, chunk, &written, nullptr) || written == 0) return;
    text += written;
    length -= written;
  }
}

}  // namespace ConsoleScreen
