#include "platform/windows/console_input.h"

#include "platform/shared/pc/pc_model.h"
#include "platform/windows/console_keys.h"
#include "platform/windows/win32.h"

namespace ConsoleInput {
namespace {

constexpr DWORD kRecordsPerRead = 16;
// On a close of the console the system ends the process once the handler returns (or after
// about five seconds): the handler waits that long for the break path to end it first.
constexpr DWORD kCloseWaitMs = 5000;

HANDLE g_input = INVALID_HANDLE_VALUE;
DWORD g_user_mode = 0;
volatile LONG g_restored = 0;
HANDLE g_break_event = nullptr;
volatile LONG g_break = 0;
volatile LONG g_closing = 0;

// The handler runs on a thread of its own: it only sets the flag and wakes the key wait.
// With processed input off a typed Ctrl-C is a key, so a Ctrl-C event comes only from outside
// (another program, a signal under Wine) and stops the program like Ctrl-Break.
BOOL WINAPI OnControl(DWORD event) {
  const bool closing =
      event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT;
  if (closing) InterlockedExchange(&g_closing, 1);
  InterlockedExchange(&g_break, 1);
  SetEvent(g_break_event);
  if (closing) Sleep(kCloseWaitMs);
  return TRUE;
}

// Takes the records that wait into the PC's queue, as many as it has room for; what does not
// fit waits in the console's own queue.
void ReadRecords() {
  DWORD waiting = 0;
  if (!GetNumberOfConsoleInputEvents(g_input, &waiting) || waiting == 0) return;
  INPUT_RECORD records[kRecordsPerRead];
  // Each record may type several words (a repeat count): read only what surely fits.
  DWORD room = PcModel::QueueRoom();
  DWORD wanted = waiting < kRecordsPerRead ? waiting : kRecordsPerRead;
  if (wanted > room) wanted = room;
  if (wanted == 0) return;
  DWORD got = 0;
  if (!ReadConsoleInputW(g_input, records, wanted, &got)) return;
  for (DWORD i = 0; i < got; ++i) {
    if (records[i].EventType != KEY_EVENT) continue;
    const KEY_EVENT_RECORD& key = records[i].Event.KeyEvent;
    const ConsoleKeys::KeyEvent event{key.bKeyDown != FALSE,
                                      key.wRepeatCount,
                                      key.wVirtualKeyCode,
                                      key.wVirtualScanCode,
                                      static_cast<uint16_t>(key.uChar.UnicodeChar),
                                      key.dwControlKeyState};
    uint16_t words[PcModel::kQueueCapacity];
    const uint8_t count = ConsoleKeys::KeyWords(event, words, PcModel::QueueRoom());
    for (uint8_t k = 0; k < count; ++k) PcModel::PushKeyWord(words[k]);
  }
}

}  // namespace

bool Start() {
  g_input = CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                        nullptr, OPEN_EXISTING, 0, nullptr);
  if (g_input == INVALID_HANDLE_VALUE) return false;
  if (!GetConsoleMode(g_input, &g_user_mode)) return false;
  g_break_event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (g_break_event == nullptr) return false;
  // Quick edit and insert stay as the user has them; the extended flag makes that stick.
  const DWORD kept = g_user_mode & (ENABLE_QUICK_EDIT_MODE | ENABLE_INSERT_MODE);
  if (!SetConsoleMode(g_input, kept | ENABLE_EXTENDED_FLAGS)) return false;
  // A program started in a new process group ignores Ctrl-C events unless it asks for them.
  SetConsoleCtrlHandler(nullptr, FALSE);
  if (!SetConsoleCtrlHandler(OnControl, TRUE)) {
    Restore();
    return false;
  }
  return true;
}

void Restore() {
  if (g_input == INVALID_HANDLE_VALUE) return;
  if (InterlockedExchange(&g_restored, 1) != 0) return;
  SetConsoleMode(g_input, g_user_mode);
}

void Pump(bool wait) {
  HANDLE waits[] = {g_break_event, g_input};
  for (;;) {
    if (BreakPending()) return;
    // Records that type nothing (a key released, the mouse, a resize) are taken and waited on.
    ReadRecords();
    if (!wait || PcModel::KeyWaiting()) return;
    WaitForMultipleObjects(2, waits, FALSE, INFINITE);
  }
}

bool BreakPending() { return g_break != 0; }

void WaitForBreak(uint32_t milliseconds) {
  if (g_break_event != nullptr) WaitForSingleObject(g_break_event, milliseconds);
}

bool Closing() { return g_closing != 0; }

void WaitForKeyPress() {
  HANDLE input = g_input != INVALID_HANDLE_VALUE ? g_input : GetStdHandle(STD_INPUT_HANDLE);
  if (input == nullptr || input == INVALID_HANDLE_VALUE) return;
  // The break that ended the run (or a key typed before the end) does not end this wait too.
  FlushConsoleInputBuffer(input);
  HANDLE waits[] = {input, g_break_event};
  const DWORD wait_count = g_break_event != nullptr ? 2 : 1;
  if (g_break_event != nullptr) ResetEvent(g_break_event);
  for (;;) {
    const DWORD woken = WaitForMultipleObjects(wait_count, waits, FALSE, INFINITE);
    if (woken != WAIT_OBJECT_0) return;  // the break, the close, or a wait that failed
    INPUT_RECORD records[kRecordsPerRead];
    DWORD got = 0;
    if (!ReadConsoleInputW(input, records, kRecordsPerRead, &got)) return;
    for (DWORD i = 0; i < got; ++i) {
      if (records[i].EventType != KEY_EVENT) continue;
      const KEY_EVENT_RECORD& key = records[i].Event.KeyEvent;
      if (key.bKeyDown != FALSE && !ConsoleKeys::IsModifierOnly(key.wVirtualKeyCode)) return;
    }
  }
}

}  // namespace ConsoleInput
