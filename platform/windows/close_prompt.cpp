// The prompt on the console: the decision taken at the start, the line and the wait at the end.
#include "platform/windows/close_prompt.h"

#include "platform/windows/console_input.h"
#include "platform/windows/win32.h"

namespace ClosePrompt {
namespace {

bool g_wanted = false;

bool IsConsole(DWORD standard_handle) {
  HANDLE handle = GetStdHandle(standard_handle);
  DWORD mode = 0;
  return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode);
}

void WriteWide(const wchar_t* text, DWORD length) {
  DWORD written = 0;
  WriteConsoleW(GetStdHandle(STD_OUTPUT_HANDLE), text, length, &written, nullptr);
}

// ASCII text, as it stands.
void WriteAscii(const char* text) {
  wchar_t line[256];
  while (*text != '\0') {
    DWORD length = 0;
    for (; *text != '\0' && length < 256; ++text) line[length++] = static_cast<wchar_t>(*text);
    WriteWide(line, length);
  }
}

}  // namespace

void Note() {
  // Too small an array still answers the number attached, which is all that is asked.
  DWORD processes[4];
  const DWORD count = GetConsoleProcessList(processes, 4);
  g_wanted = Wanted(count, IsConsole(STD_INPUT_HANDLE), IsConsole(STD_OUTPUT_HANDLE));
}

void Hold() {
  if (!g_wanted || ConsoleInput::Closing()) return;
  WriteAscii(kPrompt);
  ConsoleInput::WaitForKeyPress();
}

}  // namespace ClosePrompt
