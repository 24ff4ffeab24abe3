// The program's end, its standard output, the heap, the speaker and the delay on Windows.
#include <stdlib.h>

#include <string>

#include "platform/platform.h"
#include "platform/shared/command_line/after_run.h"
#include "platform/shared/command_line/host.h"
#include "platform/shared/pc/cp437.h"
#include "platform/shared/pc/pc_model.h"
#include "platform/windows/close_prompt.h"
#include "platform/windows/console_input.h"
#include "platform/windows/console_screen.h"
#include "platform/windows/console_title.h"
#include "platform/windows/win32.h"

namespace {

// Standard output waits while the program's buffer is shown; it goes out after the user's
// buffer is back, so that it lands on the console. A fatal error line and "^C" are short.
constexpr uint16_t kStandardOutputCapacity = 1024;
uint8_t g_standard_output[kStandardOutputCapacity];
uint16_t g_standard_output_length = 0;

uint16_t g_tone_hz = 0;

bool IsConsole(HANDLE handle) {
  DWORD mode = 0;
  return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode);
}

// On the console, as DOS writes to it: the control codes act (CR, LF, BEL, BS, TAB), every
// other byte shows its glyph. Redirected, the bytes as they are.
void WriteStandardOutputNow() {
  HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  if (!IsConsole(output)) {
    DWORD written = 0;
    if (output != nullptr && output != INVALID_HANDLE_VALUE) {
      WriteFile(output, g_standard_output, g_standard_output_length, &written, nullptr);
    }
    return;
  }
  wchar_t text[kStandardOutputCapacity];
  for (uint16_t i = 0; i < g_standard_output_length; ++i) {
    const uint8_t code = g_standard_output[i];
    text[i] =
        code < 0x20 ? static_cast<wchar_t>(code) : static_cast<wchar_t>(Cp437::ToUnicode(code));
  }
  ConsoleScreen::WriteUserText(text, g_standard_output_length);
}

}  // namespace

namespace Platform {

void WriteStandardOutput(const uint8_t* bytes, uint16_t length) {
  for (uint16_t i = 0; i < length && g_standard_output_length < kStandardOutputCapacity; ++i) {
    g_standard_output[g_standard_output_length++] = bytes[i];
  }
}

uint8_t* AllocateScreenImage() { return static_cast<uint8_t*>(malloc(kScreenBytes)); }

void EndProgram(uint8_t status) {
  ConsoleTitle::Restore();
  ConsoleScreen::Restore();
  ConsoleInput::Restore();
  AfterRun::Report(status);
  ClosePrompt::Hold();
  ExitProcess(status);
}

// The speaker sounds only while the program waits: Beep plays the tone for the wait's length.
void ToneOn(uint16_t frequency_hz) {
  if (frequency_hz <= 18) return;
  g_tone_hz = frequency_hz;
}

void ToneOff() { g_tone_hz = 0; }

// Keys typed meanwhile wait in the console's queue; the break ends the wait early.
void WaitMs(uint16_t milliseconds) {
  const ULONGLONG end_ms = GetTickCount64() + milliseconds;
  if (g_tone_hz != 0 && !ConsoleInput::BreakPending()) Beep(g_tone_hz, milliseconds);
  const ULONGLONG now_ms = GetTickCount64();
  if (now_ms < end_ms) ConsoleInput::WaitForBreak(static_cast<uint32_t>(end_ms - now_ms));
}

}  // namespace Platform

namespace CommandLineHost {

// What a console that had printed the program's lines would show of the display: its rows to
// the cursor's, each glyph as the PC draws it.
void AddScreenLine(const uint8_t* text, uint8_t length) {
  wchar_t line[PcModel::kColumns + 2];
  for (uint8_t column = 0; column < length && column < PcModel::kColumns; ++column) {
    line[column] = static_cast<wchar_t>(Cp437::ToUnicode(text[column]));
  }
  line[length] = L'\r';
  line[length + 1] = L'\n';
  ConsoleScreen::WriteUserText(line, length + 2u);
}

void WriteClosingLines(Stream stream) {
  if (stream == Stream::kOutput) {
    WriteStandardOutputNow();
    return;
  }
  // No screen of the program's own was shown: its lines (a runtime error's) as UTF-8 text.
  std::string text;
  for (uint16_t i = 0; i < g_standard_output_length; ++i) {
    // The control codes as they are, as into a file; every other byte, and NUL, its glyph.
    const uint8_t code = g_standard_output[i];
    uint8_t glyph[3] = {code};
    const uint8_t length = code != 0 && code < 0x20 ? 1 : Cp437::EncodeUtf8(code, glyph);
    text.append(reinterpret_cast<const char*>(glyph), length);
  }
  if (!text.empty()) Write(stream, text.c_str());
}

}  // namespace CommandLineHost
