/*
 * Passes cursor and border requests on to the platform's video services. Showing and hiding
 * rewrite the cursor's start line through one shared helper, and no state is kept here.
 */
#include "textscreen/video_cursor.h"

#include "platform/platform.h"

namespace VideoCursor {
namespace {

constexpr uint8_t kDisplayBits = 0x60;  // bits 5 and 6 of the start line
constexpr uint8_t kBit6 = 0x40;

// Reads the shape first because the set call takes both lines, and the end line must survive.
// Clearing comes after setting, so a bit in both masks ends up clear.
void ChangeStartLine(uint8_t clear_mask, uint8_t set_mask) {
  uint8_t row = 0, column = 0, start_line = 0, end_line = 0;
  Platform::VideoReadCursor(row, column, start_line, end_line);
  start_line = static_cast<uint8_t>((start_line | set_mask) & ~clear_mask);
  Platform::VideoSetCursorType(start_line, end_line);
}

}  // namespace

void SetCursorShape(uint8_t start_line, uint8_t end_line) {
  Platform::VideoSetCursorType(start_line, end_line);
}

void ShowCursor() { ChangeStartLine(kDisplayBits, 0); }
void HideCursor() { ChangeStartLine(kBit6, kHiddenBit); }

void SetCursorPos(uint8_t column, uint8_t row) { Platform::VideoSetCursorPosition(row, column); }

void GetCursorPos(uint8_t& column, uint8_t& row) {
  // The read returns all four values; the shape is dropped.
  uint8_t start_line = 0, end_line = 0;
  Platform::VideoReadCursor(row, column, start_line, end_line);
}

void SetBorder(uint8_t colour) { Platform::VideoSetBorder(colour); }

}  // namespace VideoCursor
