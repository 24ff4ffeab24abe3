// The display side of the PC model: the memories, the mode, the cursor and the border.
#include "platform/shared/pc/pc_model.h"

namespace PcModel {
namespace {

constexpr uint16_t kColumnsNarrow = 40;
constexpr uint16_t kColumnsWide = 80;
constexpr uint8_t kLineMask = 0x1F;

// The modes whose BIOS column count is 40: 40x25 text (0, 1) and the graphics modes 4, 5,
// 0Dh and 13h, which are 320 pixels wide.
constexpr uint8_t kNarrowModes[] = {0x00, 0x01, 0x04, 0x05, 0x0D, 0x13};

State* g_state = nullptr;

void Blank(uint8_t* memory) {
  for (uint16_t i = 0; i < kScreenBytes; i += 2) {
    memory[i] = kBlankCharacter;
    memory[i + 1] = kBlankAttribute;
  }
}

void HomeCursor(State& state) {
  state.cursor = Cursor{0, 0, kStartUpStartLine, kStartUpEndLine};
  state.shape_set = false;
}

}  // namespace

void Attach(State& state) { g_state = &state; }

State& Attached() { return *g_state; }

void PowerOn() {
  State& state = Attached();
  Blank(state.monochrome_memory);
  Blank(state.colour_memory);
  state.video_mode = kStartUpMode;
  state.column_count = ColumnsOfMode(kStartUpMode);
  HomeCursor(state);
  state.border = 0;
  state.set_mode_calls = 0;
  state.queue_first = 0;
  state.queue_count = 0;
  state.break_armed = false;
  state.break_flag = false;
  state.break_reported = false;
  state.input_closed = false;
}

uint8_t* Memory(uint16_t segment) {
  State& state = Attached();
  return segment == kMonochromeSegment ? state.monochrome_memory : state.colour_memory;
}

uint8_t* VisibleMemory() {
  State& state = Attached();
  return state.video_mode == kMonochromeMode ? state.monochrome_memory : state.colour_memory;
}

uint16_t ColumnsOfMode(uint8_t mode) {
  for (const uint8_t narrow : kNarrowModes) {
    if (mode == narrow) return kColumnsNarrow;
  }
  return kColumnsWide;
}

void SetMode(uint8_t mode) {
  State& state = Attached();
  ++state.set_mode_calls;
  state.video_mode = mode;
  state.column_count = ColumnsOfMode(mode);
  Blank(VisibleMemory());
  HomeCursor(state);
}

void SetCursorShape(uint8_t start_line, uint8_t end_line) {
  State& state = Attached();
  state.cursor.start_line = start_line;
  state.cursor.end_line = end_line;
  // Hiding and showing keep the scan lines, and so leave this alone.
  state.shape_set =
      (start_line & kLineMask) != kStartUpStartLine || (end_line & kLineMask) != kStartUpEndLine;
}

void SetCursorPosition(uint8_t row, uint8_t column) {
  State& state = Attached();
  state.cursor.row = row;
  state.cursor.column = column;
}

const Cursor& CurrentCursor() { return Attached().cursor; }

bool CursorHidden() { return (Attached().cursor.start_line & kCursorHiddenBit) != 0; }

bool ShapeSet() { return Attached().shape_set; }

void SetBorder(uint8_t colour) { Attached().border = colour; }

uint8_t Border() { return Attached().border; }

}  // namespace PcModel
