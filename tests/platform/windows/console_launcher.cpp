// console_launcher.exe [--before TEXT] CONTROL_DIRECTORY PROGRAM [ARGUMENT...]
//
// Test-only: runs PROGRAM in this console and ends with its exit status. Meanwhile it types
// into the console what Wine's terminal console cannot deliver: Wine turns the byte 0x03 from
// the terminal into a break, so Ctrl-C is written as key events with WriteConsoleInputW. A
// file CONTROL_DIRECTORY\inject-N (N = 0, 1, ...) holds lines "virtual-key scan character
// control-state" (decimal); each line becomes a key press and release, and the file is renamed
// to done-N once they are in the input queue. TEXT (with \n for line ends) is written to the
// console first, as the commands typed before the program would be.
#include <stdio.h>
#include <stdlib.h>
#include <wchar.h>

#include <string>

#include "platform/windows/win32.h"

namespace {

constexpr DWORD kPollMs = 5;

PROCESS_INFORMATION g_child{};
std::wstring g_control_directory;

INPUT_RECORD KeyRecord(bool down, unsigned virtual_key, unsigned scan, unsigned character,
                       unsigned state) {
  INPUT_RECORD record{};
  record.EventType = KEY_EVENT;
  record.Event.KeyEvent.bKeyDown = down ? TRUE : FALSE;
  record.Event.KeyEvent.wRepeatCount = 1;
  record.Event.KeyEvent.wVirtualKeyCode = static_cast<WORD>(virtual_key);
  record.Event.KeyEvent.wVirtualScanCode = static_cast<WORD>(scan);
  record.Event.KeyEvent.uChar.UnicodeChar = static_cast<WCHAR>(character);
  record.Event.KeyEvent.dwControlKeyState = state;
  return record;
}

bool Inject(HANDLE input, const std::wstring& name) {
  FILE* file = _wfopen(name.c_str(), L"r");
  if (file == nullptr) return false;
  unsigned virtual_key = 0, scan = 0, character = 0, state = 0;
  while (fscanf(file, "%u %u %u %u", &virtual_key, &scan, &character, &state) == 4) {
    const INPUT_RECORD records[] = {KeyRecord(true, virtual_key, scan, character, state),
                                    KeyRecord(false, virtual_key, scan, character, state)};
    DWORD written = 0;
    WriteConsoleInputW(input, records, 2, &written);
  }
  fclose(file);
  return true;
}

DWORD WINAPI TypeInjected(void*) {
  HANDLE input =
      CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  nullptr, OPEN_EXISTING, 0, nullptr);
  for (unsigned next = 0;; Sleep(kPollMs)) {
    const std::wstring number = std::to_wstring(next);
    const std::wstring name = g_control_directory + L"\\inject-" + number;
    if (!Inject(input, name)) continue;
    MoveFileW(name.c_str(), (g_control_directory + L"\\done-" + number).c_str());
    ++next;
  }
}

// One argument as the C runtime's parser reads it back: in quotes, a quote escaped, and the
// backslashes before a quote (or the closing one) doubled, so that "C:\games\" stays itself.
std::wstring Quoted(const wchar_t* argument) {
  std::wstring quoted = L"\"";
  size_t backslashes = 0;
  for (const wchar_t* at = argument; *at != L'\0'; ++at) {
    if (*at == L'\\') {
      ++backslashes;
    } else {
      if (*at == L'"') quoted.append(backslashes + 1, L'\\');
      backslashes = 0;
    }
    quoted += *at;
  }
  quoted.append(backslashes, L'\\');
  return quoted + L"\"";
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  int first = 1;
  std::wstring before;
  if (argc > 2 && wcscmp(argv[1], L"--before") == 0) {
    before = argv[2];
    first = 3;
  }
  if (argc - first < 2) {
    fputs("usage: console_launcher [--before TEXT] CONTROL_DIRECTORY PROGRAM [ARGUMENT...]\n",
          stderr);
    return 2;
  }
  g_control_directory = argv[first];
  std::wstring command_line;
  for (int i = first + 1; i < argc; ++i) {
    if (!command_line.empty()) command_line += L' ';
    command_line += Quoted(argv[i]);
  }
  if (!before.empty()) {
    std::wstring text;
    for (size_t i = 0; i < before.size(); ++i) {
      if (before.compare(i, 2, L"\\n") == 0) {
        text += L"\r\n";
        ++i;
      } else {
        text += before[i];
      }
    }
    DWORD written = 0;
    WriteConsoleW(GetStdHandle(STD_OUTPUT_HANDLE), text.data(), static_cast<DWORD>(text.size()),
                  &written, nullptr);
  }
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  if (!CreateProcessW(nullptr, command_line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                      &startup, &g_child)) {
    fprintf(stderr, "console_launcher: cannot start the program (error %lu)\n", GetLastError());
    return 127;
  }
  CreateThread(nullptr, 0, TypeInjected, nullptr, 0, nullptr);
  WaitForSingleObject(g_child.hProcess, INFINITE);
  DWORD status = 0;
  GetExitCodeProcess(g_child.hProcess, &status);
  return static_cast<int>(status);
}
