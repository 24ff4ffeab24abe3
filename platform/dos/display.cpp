// The text display: display memory, the BIOS data area and the video BIOS (INT 10h).
#include "platform/dos/real_mode.h"
#include "platform/platform.h"

namespace Platform {
namespace {

constexpr uint16_t kBiosDataSegment = 0x0040;
constexpr uint16_t kVideoModeOffset = 0x0049;
constexpr uint16_t kColumnCountOffset = 0x004A;
constexpr uint8_t kPage = 0;

// INT 10h with the function in AH and `low` in AL.
void Video(uint8_t function, uint8_t low, RealMode::Registers& registers) {
  // The function fills the high byte: function 0x10 with low 0x01 makes AX 0x1001.
  registers.ax = static_cast<uint16_t>(function << 8 | low);
  RealMode::Interrupt<0x10>(registers);
}

}  // namespace

void ReadDisplayMemory(uint16_t segment, uint8_t* image) {
  RealMode::CopyFromFar(segment, 0, image, kScreenBytes);
}

void WriteDisplayMemory(uint16_t segment, const uint8_t* image) {
  RealMode::CopyToFar(image, segment, 0, kScreenBytes);
}

// Read straight from the BIOS's own variable, with no INT 10h call.
uint8_t BiosVideoMode() { return RealMode::ReadFarByte(kBiosDataSegment, kVideoModeOffset); }

uint16_t BiosColumnCount() { return RealMode::ReadFarWord(kBiosDataSegment, kColumnCountOffset); }

void VideoSetMode(uint8_t mode) {
  RealMode::Registers registers;
  Video(0x00, mode, registers);
}

void VideoSetCursorType(uint8_t start_line, uint8_t end_line) {
  RealMode::Registers registers;
  // CH takes the start line and CL the end line: 6 and 7 make 0x0607.
  registers.cx = static_cast<uint16_t>(start_line << 8 | end_line);
  Video(0x01, 0, registers);
}

void VideoSetCursorPosition(uint8_t row, uint8_t column) {
  RealMode::Registers registers;
  registers.bx = kPage << 8;
  // DH is the row and DL the column, both from 0: row 24, column 79 makes 0x184F.
  registers.dx = static_cast<uint16_t>(row << 8 | column);
  Video(0x02, 0, registers);
}

void VideoReadCursor(uint8_t& row, uint8_t& column, uint8_t& start_line, uint8_t& end_line) {
  RealMode::Registers registers;
  registers.bx = kPage << 8;
  Video(0x03, 0, registers);
  // DX and CX come back packed as the two cursor setters send them, so the high bytes are row and
  // start line.
  row = static_cast<uint8_t>(registers.dx >> 8);
  column = static_cast<uint8_t>(registers.dx);
  start_line = static_cast<uint8_t>(registers.cx >> 8);
  end_line = static_cast<uint8_t>(registers.cx);
}

void VideoReadMode(uint8_t& mode, uint8_t& columns) {
  RealMode::Registers registers;
  Video(0x0F, 0, registers);
  // AL holds the mode and AH the column count; the page returned in BH is dropped.
  mode = static_cast<uint8_t>(registers.ax);
  columns = static_cast<uint8_t>(registers.ax >> 8);
}

void VideoSetBorder(uint8_t colour) {
  RealMode::Registers registers;
  // Subfunction 01h of 10h takes the border colour in BH, hence the shift.
  registers.bx = static_cast<uint16_t>(colour << 8);
  Video(0x10, 0x01, registers);
}

}  // namespace Platform
