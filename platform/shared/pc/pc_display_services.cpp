// The display services of the platform interface on the PC model, for every platform that
// plays the PC rather than runs on one.
#include "platform/platform.h"
#include "platform/shared/pc/pc_model.h"
#include "platform/shared/pc/pc_present.h"

namespace Platform {

static_assert(kScreenBytes == PcModel::kScreenBytes);
static_assert(kMonochromeSegment == PcModel::kMonochromeSegment);

void ReadDisplayMemory(uint16_t segment, uint8_t* image) {
  const uint8_t* memory = PcModel::Memory(segment);
  for (uint16_t i = 0; i < kScreenBytes; ++i) image[i] = memory[i];
}

void WriteDisplayMemory(uint16_t segment, const uint8_t* image) {
  uint8_t* memory = PcModel::Memory(segment);
  for (uint16_t i = 0; i < kScreenBytes; ++i) memory[i] = image[i];
  if (memory == PcModel::VisibleMemory()) PcPresent::ScreenChanged(PcPresent::kImageWritten);
}

uint8_t BiosVideoMode() { return PcModel::Attached().video_mode; }
uint16_t BiosColumnCount() { return PcModel::Attached().column_count; }

void VideoSetMode(uint8_t mode) {
  PcModel::SetMode(mode);
  PcPresent::ScreenChanged(PcPresent::kModeSet);
}

// The cursor and the border show at the next change or key wait.
void VideoSetCursorType(uint8_t start_line, uint8_t end_line) {
  PcModel::SetCursorShape(start_line, end_line);
}

void VideoSetCursorPosition(uint8_t row, uint8_t column) {
  PcModel::SetCursorPosition(row, column);
}

void VideoReadCursor(uint8_t& row, uint8_t& column, uint8_t& start_line, uint8_t& end_line) {
  const PcModel::Cursor& cursor = PcModel::CurrentCursor();
  row = cursor.row;
  column = cursor.column;
  start_line = cursor.start_line;
  end_line = cursor.end_line;
}

void VideoReadMode(uint8_t& mode, uint8_t& columns) {
  mode = PcModel::Attached().video_mode;
  columns = static_cast<uint8_t>(PcModel::Attached().column_count);
}

void VideoSetBorder(uint8_t colour) { PcModel::SetBorder(colour); }

}  // namespace Platform
