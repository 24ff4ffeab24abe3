// The program's end, its standard output, the heap and the (absent) mouse driver.
#include <stdlib.h>
#include <unistd.h>

#include "platform/platform.h"
#include "platform/posix/terminal/pc_display.h"
#include "platform/posix/terminal/terminal_control.h"
#include "platform/posix/terminal/terminal_session.h"
#include "platform/terminal_protocol/cp437.h"
#include "platform/terminal_protocol/output_buffer.h"

namespace {

constexpr uint8_t kColumns = 80;
constexpr uint8_t kLastRow = 24;

// Standard output waits while the terminal shows the program's screen; it goes out after the
// terminal is restored, so that it lands on the console.
OutputBuffer g_standard_output;
OutputBuffer g_closing_text;

bool IsBlank(uint8_t code) { return code == 0 || code == ' ' || code == 0xFF; }

void AppendGlyph(OutputBuffer& out, uint8_t code) {
  uint8_t bytes[3];
  if (TerminalControl::CurrentCapabilities().utf8) {
    Output::AppendBytes(out, bytes, Cp437::EncodeUtf8(code, bytes));
  } else {
    bytes[0] = Cp437::AsciiSubstitute(code);
    Output::AppendBytes(out, bytes, 1);
  }
}

// The display's rows 0 to the cursor's, as lines of text: what a console that had printed
// the program's lines would show.
void AppendFinalScreen(OutputBuffer& out) {
  const uint8_t* memory = PcDisplay::VisibleMemory();
  uint8_t last_row = PcDisplay::Cursor().row;
  if (last_row > kLastRow) last_row = kLastRow;
  for (uint8_t row = 0; row <= last_row; ++row) {
    const uint8_t* cells = memory + 2u * kColumns * row;
    uint8_t length = kColumns;
    while (length > 0 && IsBlank(cells[2u * (length - 1)])) --length;
    for (uint8_t column = 0; column < length; ++column) {
      AppendGlyph(out, IsBlank(cells[2u * column]) ? ' ' : cells[2u * column]);
    }
    Output::AppendText(out, "\n");
  }
}

// DOS line ends (CR LF) become the terminal's (LF, which it shows as CR LF again).
void AppendStandardOutput(OutputBuffer& out) {
  const OutputBuffer& text = g_standard_output;
  for (size_t i = 0; i < text.length; ++i) {
    if (text.bytes[i] == '\r' && i + 1 < text.length && text.bytes[i + 1] == '\n') continue;
    Output::AppendBytes(out, &text.bytes[i], 1);
  }
}

}  // namespace

namespace Platform {

void WriteStandardOutput(const uint8_t* bytes, uint16_t length) {
  Output::AppendBytes(g_standard_output, bytes, length);
}

uint8_t* AllocateScreenImage() { return static_cast<uint8_t*>(malloc(kScreenBytes)); }

void EndProgram(uint8_t status) {
  TerminalSession::End();
  Output::Clear(g_closing_text);
  if (status == 0) AppendFinalScreen(g_closing_text);
  AppendStandardOutput(g_closing_text);
  TerminalControl::WriteAll(g_closing_text.bytes, g_closing_text.length);
  _exit(status);
}

// No mouse driver: the reset answers none, and show and hide do nothing.
uint16_t MouseDriverReset(uint16_t& button_count) {
  button_count = 0;
  return 0;
}
void MouseDriverShow() {}
void MouseDriverHide() {}

}  // namespace Platform
