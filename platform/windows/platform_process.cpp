// The program's end, its standard output, the heap, the speaker and the delay on Windows.
#include <stdlib.h>
#include <wchar.h>

#include "platform/command_line/command_mode.h"
#include "platform/pc/cp437.h"
#include "platform/pc/pc_model.h"
#include "platform/platform.h"
#include "platform/windows/close_prompt.h"
#include "platform/windows/console_input.h"
#include "platform/windows/console_screen.h"
#include "platform/windows/console_title.h"
#include "platform/windows/win32.h"
#include "platform/windows/windows_files.h"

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

// What a console that had printed the program's lines would show of the display: its rows to
// the cursor's, each glyph as the PC draws it.
void WriteFinalScreen() {
  uint8_t text[PcModel::kColumns];
  wchar_t line[PcModel::kColumns + 2];
  for (uint8_t row = 0; row < PcModel::FinalScreenRows(); ++row) {
    const uint8_t length = PcModel::FinalScreenLine(row, text);
    for (uint8_t column = 0; column < length; ++column) {
      line[column] = static_cast<wchar_t>(Cp437::ToUnicode(text[column]));
    }
    line[length] = L'\r';
    line[length + 1] = L'\n';
    ConsoleScreen::WriteUserText(line, length + 2u);
  }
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

// On the user's screen after the form; on standard error after a settings command, which
// showed no screen (as UTF-16 on a console, else as UTF-8).
void WriteWide(const wchar_t* text) {
  if (!CommandMode::Active()) {
    ConsoleScreen::WriteUserText(text, wcslen(text));
    return;
  }
  HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
  DWORD written = 0;
  if (IsConsole(error)) {
    WriteConsoleW(error, text, static_cast<DWORD>(wcslen(text)), &written, nullptr);
    return;
  }
  char utf8[2048];
  const int length = WideCharToMultiByte(CP_UTF8, 0, text, -1, utf8, sizeof utf8, nullptr, nullptr);
  if (length > 1 && error != nullptr && error != INVALID_HANDLE_VALUE) {
    WriteFile(error, utf8, static_cast<DWORD>(length - 1), &written, nullptr);
  }
}

// A saved file that could not get its date and time back is no plain success: one line on the
// console, after the closing lines, says so and why (the system's own wording).
void ReportLostStamp() {
  const wchar_t* name = nullptr;
  const DWORD error = WindowsFiles::TakeStampLoss(name);
  if (error == 0) return;
  wchar_t reason[512];
  DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                error, 0, reason, sizeof reason / sizeof reason[0], nullptr);
  while (length > 0 && (reason[length - 1] == L'\n' || reason[length - 1] == L'\r' ||
                        reason[length - 1] == L' ' || reason[length - 1] == L'.')) {
    --length;
  }
  reason[length] = L'\0';
  WriteWide(L"bmedit: ");
  WriteWide(name);
  WriteWide(L" was saved, but its date and time could not be kept: ");
  if (length > 0) {
    WriteWide(reason);
  } else {
    wchar_t digits[12];
    wchar_t* first = digits + 11;
    *first = L'\0';
    for (DWORD rest = error; rest != 0; rest /= 10)
      *--first = static_cast<wchar_t>(L'0' + rest % 10);
    WriteWide(L"error ");
    WriteWide(first);
  }
  WriteWide(L"\r\n");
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
  if (CommandMode::Active()) {
    // No screen was shown: a failed file operation's line goes to standard error, and the
    // after-run lines follow as after the form.
    HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
    DWORD written = 0;
    if (g_standard_output_length > 0 && error != nullptr && error != INVALID_HANDLE_VALUE) {
      WriteFile(error, g_standard_output, g_standard_output_length, &written, nullptr);
    }
    ReportLostStamp();
    ClosePrompt::Hold();
    ExitProcess(status);
  }
  ConsoleTitle::Restore();
  ConsoleScreen::Restore();
  ConsoleInput::Restore();
  if (status == 0) WriteFinalScreen();
  WriteStandardOutputNow();
  ReportLostStamp();
  ClosePrompt::HoldAfterRun(status);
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
