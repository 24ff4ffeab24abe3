#include "console/console_transcript.h"

#include "common/byte_block.h"
#include "textscreen/video_cursor.h"

namespace ConsoleTranscript {
namespace {

ScreenBuffer g_transcript = nullptr;  // the DOS screen with the lines appended so far
ScreenBuffer g_slide = nullptr;       // where the closing slide's frames are built
uint8_t g_start_column = 0;
uint8_t g_next_row = 0;

constexpr uint8_t kLineWidth = 80;
constexpr uint8_t kLastRow = 24;
constexpr uint8_t kSlideFrames = 23;
constexpr CellAttr kLineAttribute = 7;  // light grey on black, as DOS prints

void ShiftWholeScreenUp(ScreenBuffer buffer, uint8_t count) {
  TextScreen::ShiftBlock(buffer, TextScreen::kShiftUp, 0, 0, TextScreen::kLastColumn, kLastRow,
                         count, kLineAttribute);
}

}  // namespace

void ConsoleStart(ScreenBuffer& caller_buffer) {
  VideoCursor::GetCursorPos(g_start_column, g_next_row);
  // A cursor below the last row cannot be held by a 25-row transcript; take it as the last.
  if (g_next_row > kLastRow) g_next_row = kLastRow;
  VideoCursor::ShowCursor();
  TextScreen::AllocScreen(caller_buffer);
  TextScreen::AllocScreen(g_transcript);
  // The copies above may bear the mouse pointer's mark; hiding it gives the cell back, so the
  // capture below holds the screen exactly as DOS left it.
  MousePointer::MouseHide();
  TextScreen::CaptureScreen(g_transcript);
}

void ConsoleWriteLine(ShortText line) {
  if (g_next_row == kLastRow) {
    ShiftWholeScreenUp(g_transcript, 1);
    g_next_row = kLastRow - 1;
  }
  // Pad with character 0 to a full line so that every cell of the row is overwritten.
  while (line.length < kLineWidth) Text::AppendChar(line, 0);
  TextScreen::WriteText(g_transcript, line, 0, g_next_row, kLineAttribute, false);
  ++g_next_row;
}

void ConsoleFinish(ShortText closing_message) {
  TextScreen::AllocScreen(g_slide);
  VideoCursor::HideCursor();
  VideoCursor::SetBorder(0);
  ConsoleWriteLine(closing_message);
  // Frame k shows transcript rows k to 24 at the top. The second shift keeps the work between
  // two frames the same (24 single-row steps and one copy), so every frame shows equally long.
  for (uint8_t k = kSlideFrames; k >= 1; --k) {
    ByteBlock::Copy(g_slide->bytes, g_transcript->bytes, sizeof(ScreenImage));
    ShiftWholeScreenUp(g_slide, k);
    TextScreen::PresentScreen(g_slide);
    ShiftWholeScreenUp(g_slide, static_cast<uint8_t>(kLastRow - k));
  }
  TextScreen::PresentScreen(g_transcript);
  VideoCursor::ShowCursor();
  VideoCursor::SetCursorPos(g_start_column, static_cast<uint8_t>(g_next_row - 1));
  MousePointer::MouseHide();
}

uint8_t NextRow() { return g_next_row; }
uint8_t StartColumn() { return g_start_column; }

void ResetConsoleTranscript() {
  g_transcript = nullptr;
  g_slide = nullptr;
  g_start_column = 0;
  g_next_row = 0;
}

}  // namespace ConsoleTranscript
