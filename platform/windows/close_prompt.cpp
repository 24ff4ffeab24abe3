// The prompt on the console: the decision taken at the start, the lines and the wait at the end.
#include "platform/windows/close_prompt.h"

#include "platform/command_line/open_record.h"
#include "platform/windows/console_input.h"
#include "platform/windows/wide_names.h"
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

// Whether the save file that the run tried to open has the read-only attribute.
bool TriedFileIsReadOnly() {
  uint8_t length = 0;
  const uint8_t* path = OpenRecord::Path(length);
  wchar_t name[WideNames::kNameCapacity];
  if (WideNames::ToWide(path, length, name) != 0) return false;
  const DWORD attributes = GetFileAttributesW(name);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0;
}

void WriteHint(uint8_t status) {
  const bool tried = OpenRecord::Tried();
  const uint16_t error = OpenRecord::Error();
  const Hint hint =
      HintAfterRun(status, tried, error, tried && error != 0 && TriedFileIsReadOnly());
  if (hint == Hint::kNone) return;
  const HintText text = TextOf(hint);
  WriteAscii(text.before_folder);
  if (hint == Hint::kWrongFolder) {
    // The run has gone back to the folder it looked in.
    constexpr DWORD kCapacity = 32768;
    static wchar_t folder[kCapacity];
    const DWORD length = GetCurrentDirectoryW(kCapacity, folder);
    if (length > 0 && length < kCapacity) WriteWide(folder, length);
  }
  WriteAscii(text.after_folder);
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

void HoldAfterRun(uint8_t status) {
  if (g_wanted && !ConsoleInput::Closing()) WriteHint(status);
  Hold();
}

}  // namespace ClosePrompt
