// The program's end, its standard output and the heap.
#include <errno.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "platform/command_line/command_line.h"
#include "platform/command_line/command_mode.h"
#include "platform/command_line/open_record.h"
#include "platform/command_line/settings_commands.h"
#include "platform/pc/cp437.h"
#include "platform/pc/pc_model.h"
#include "platform/platform.h"
#include "platform/posix_files/dos_files.h"
#include "platform/terminal/terminal_control.h"
#include "platform/terminal/terminal_session.h"
#include "platform/terminal_protocol/output_buffer.h"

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

// What a console that had printed the program's lines would show of the display.
void AppendFinalScreen(OutputBuffer& out) {
  uint8_t text[PcModel::kColumns];
  for (uint8_t row = 0; row < PcModel::FinalScreenRows(); ++row) {
    const uint8_t length = PcModel::FinalScreenLine(row, text);
    for (uint8_t column = 0; column < length; ++column) AppendGlyph(out, text[column]);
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

// A run that found no save file tried no open: after its closing lines, one line on standard
// error says where it looked, so that a player who started it elsewhere can tell.
void WriteNotFoundHint() {
  char directory[PATH_MAX];
  if (getcwd(directory, sizeof directory) == nullptr) return;
  const CommandLine::Text hint = CommandLine::NotFoundHint(directory);
  for (size_t piece = 0; piece < hint.count; ++piece) {
    const char* text = hint.pieces[piece];
    size_t left = strlen(text);
    while (left > 0) {
      const ssize_t written = write(STDERR_FILENO, text, left);
      if (written < 0 && errno == EINTR) continue;
      if (written <= 0) return;
      text += written;
      left -= static_cast<size_t>(written);
    }
  }
}

// A saved file that could not get its date and time back is no plain success: one line on
// standard error, after the closing lines, says so and why.
void ReportLostStamp() {
  char path[PosixDos::kResolvedCapacity];
  const uint16_t error = PosixDos::TakeStampLoss(path);
  if (error == 0) return;
  fprintf(stderr, "bmedit: %s was saved, but its date and time could not be kept: %s\n", path,
          strerror(error));
  fflush(stderr);
}

}  // namespace

namespace Platform {

void WriteStandardOutput(const uint8_t* bytes, uint16_t length) {
  Output::AppendBytes(g_standard_output, bytes, length);
}

uint8_t* AllocateScreenImage() { return static_cast<uint8_t*>(malloc(kScreenBytes)); }

void EndProgram(uint8_t status) {
  if (CommandMode::Active()) {
    // No screen was shown: a failed file operation's line goes to standard error, and the
    // after-run lines follow as after the form.
    Output::Clear(g_closing_text);
    AppendStandardOutput(g_closing_text);
    fwrite(g_closing_text.bytes, 1, g_closing_text.length, stderr);
    fflush(stderr);
    if (status == SettingsCommands::kStatusNotFound && !OpenRecord::Tried()) WriteNotFoundHint();
    ReportLostStamp();
    _exit(status);
  }
  TerminalSession::Present();  // the last frame, as the program left the display
  TerminalSession::End();
  Output::Clear(g_closing_text);
  if (status == 0) AppendFinalScreen(g_closing_text);
  AppendStandardOutput(g_closing_text);
  TerminalControl::WriteAll(g_closing_text.bytes, g_closing_text.length);
  if (status == 0 && !OpenRecord::Tried()) WriteNotFoundHint();
  ReportLostStamp();
  _exit(status);
}

}  // namespace Platform
