// The program's end, its standard output and the heap.
#include <stdlib.h>
#include <unistd.h>

#include "platform/platform.h"
#include "platform/shared/command_line/after_run.h"
#include "platform/shared/command_line/host.h"
#include "platform/shared/pc/cp437.h"
#include "platform/shared/terminal_protocol/output_buffer.h"
#include "platform/terminal/terminal_control.h"
#include "platform/terminal/terminal_session.h"

namespace {

// Standard output waits while the terminal shows the program's screen; it goes out after the
// terminal is restored, so that it lands on the console.
OutputBuffer g_standard_output;
OutputBuffer g_closing_text;

void AppendGlyph(OutputBuffer& out, uint8_t code) {
  uint8_t bytes[3];
  if (TerminalControl::CurrentCapabilities().utf8) {
    Output::AppendBytes(out, bytes, Cp437::EncodeUtf8(code, bytes));
  } else {
    bytes[0] = Cp437::AsciiSubstitute(code);
    Output::AppendBytes(out, bytes, 1);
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
  TerminalSession::Present();  // the last frame, as the program left the display
  TerminalSession::End();
  AfterRun::Report(status);
  _exit(status);
}

}  // namespace Platform

// The closing lines go to the terminal as one write, after it is restored.
namespace CommandLineHost {

void AddScreenLine(const uint8_t* text, uint8_t length) {
  for (uint8_t column = 0; column < length; ++column) AppendGlyph(g_closing_text, text[column]);
  Output::AppendText(g_closing_text, "\n");
}

void WriteClosingLines(Stream stream) {
  AppendStandardOutput(g_closing_text);
  if (stream == Stream::kOutput) {
    TerminalControl::WriteAll(g_closing_text.bytes, g_closing_text.length);
  } else if (g_closing_text.length > 0) {
    // No terminal was set up: the lines are text (a runtime error's), written as such.
    const uint8_t end = 0;
    Output::AppendBytes(g_closing_text, &end, 1);
    Write(stream, reinterpret_cast<const char*>(g_closing_text.bytes));
  }
  Output::Clear(g_closing_text);
}

}  // namespace CommandLineHost
