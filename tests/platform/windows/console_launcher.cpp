// console_launcher.exe [--before TEXT] [--raw] CONTROL_DIRECTORY PROGRAM [ARGUMENT...]
//
// Test-only: runs PROGRAM in this console and ends with its exit status. Meanwhile it types
// into the console what Wine's terminal console cannot deliver: Wine turns the byte 0x03 from
// the terminal into a break, so Ctrl-C is written as key events with WriteConsoleInputW. A
// file CONTROL_DIRECTORY\inject-N (N = 0, 1, ...) holds lines "virtual-key scan character
// control-state" (decimal); each line becomes a key press and release, and the file is renamed
// to done-N once they are in the input queue. TEXT (with \n for line ends) is written to the
// console first, as the commands typed before the program would be. The console's title, as
// GetConsoleTitleW reads it, is written to CONTROL_DIRECTORY\titles at the start and at every
// change until the program has ended, one line each (UTF-8). With --raw the arguments are the
// program's command line as they stand, joined by blanks, as a player types them; without it
// each is quoted so that the program's C runtime reads it back unchanged.
#include <stdio.h>
#include <stdlib.h>
#include <wchar.h>

#include <string>

#include "platform/windows/win32.h"

namespace {

constexpr DWORD kPollMs = 5;

PROCESS_INFORMATION g_child{};
std::wstring g_control_directory;
constexpr DWORD kTitleCapacity = 1024;
std::wstring g_last_title;
bool g_title_recorded = false;
CRITICAL_SECTION g_title_lock;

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

// Appends the console's title to the titles file when it differs from the last one written.
void RecordTitle() {
  wchar_t title[kTitleCapacity];
  const DWORD length = GetConsoleTitleW(title, kTitleCapacity);
  const std::wstring now(title, length);
  EnterCriticalSection(&g_title_lock);
  if (!g_title_recorded || now != g_last_title) {
    if (FILE* file = _wfopen((g_control_directory + L"\\titles").c_str(), L"ab")) {
      char utf8[4 * kTitleCapacity];
      const int size = WideCharToMultiByte(CP_UTF8, 0, now.data(), static_cast<int>(now.size()),
                                           utf8, sizeof utf8, nullptr, nullptr);
      fwrite(utf8, 1, static_cast<size_t>(size > 0 ? size : 0), file);
      fputc('\n', file);
      fclose(file);
    }
    g_last_title = now;
    g_title_recorded = true;
  }
  LeaveCriticalSection(&g_title_lock);
}

DWORD WINAPI WatchTitle(void*) {
  for (;; Sleep(kPollMs)) RecordTitle();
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
  bool raw = false;
  if (argc > first && wcscmp(argv[first], L"--raw") == 0) {
    raw = true;
    ++first;
  }
  if (argc - first < 2) {
    fputs(
        "usage: console_launcher [--before TEXT] [--raw] CONTROL_DIRECTORY PROGRAM "
        "[ARGUMENT...]\n",
        stderr);
    return 2;
  }
  g_control_directory = argv[first];
  std::wstring command_line = Quoted(argv[first + 1]);
  for (int i = first + 2; i < argc; ++i) {
    command_line += L' ';
    command_line += raw ? std::wstring(argv[i]) : Quoted(argv[i]);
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
  InitializeCriticalSection(&g_title_lock);
  RecordTitle();
  CreateThread(nullptr, 0, TypeInjected, nullptr, 0, nullptr);
  CreateThread(nullptr, 0, WatchTitle, nullptr, 0, nullptr);
  WaitForSingleObject(g_child.hProcess, INFINITE);
  RecordTitle();
  DWORD status = 0;
  GetExitCodeProcess(g_child.hProcess, &status);
  return static_cast<int>(status);
}
