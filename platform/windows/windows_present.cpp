// The PC model on the Windows console: the program's screen buffer shows it, and the console's
// key events type into it.
#include "platform/pc/pc_model.h"
#include "platform/pc/pc_present.h"
#include "platform/windows/console_input.h"
#include "platform/windows/console_screen.h"

namespace {

bool g_break_pressed = false;

void Show() {
  const PcModel::Cursor& cursor = PcModel::CurrentCursor();
  ConsoleScreen::Present(PcModel::VisibleMemory(), cursor.row, cursor.column, cursor.start_line,
                         cursor.end_line, PcModel::ShapeSet());
}

// The key words move into the PC's queue as far as it holds them; the rest wait in the
// console input's queue, and beyond that in the console's. The PC sees the break pressed once.
void TakeArrived() {
  while (ConsoleInput::KeyCount() > 0 && !PcModel::QueueFull()) {
    PcModel::PushKeyWord(ConsoleInput::TakeKey());
  }
  if (ConsoleInput::BreakPending() && !g_break_pressed) {
    g_break_pressed = true;
    PcModel::PressBreak();
  }
}

}  // namespace

namespace PcPresent {

// The console shows 80x25 in every mode; cursor and border follow with the next present.
void ScreenChanged(Change) { Show(); }

void WaitForKeys(int32_t timeout_ms) {
  TakeArrived();
  if (ConsoleInput::BreakPending()) return;  // nothing is read after the break
  if (timeout_ms != 0) {
    if (PcModel::KeyWaiting()) return;
    Show();  // the cursor placed since the last present
  }
  ConsoleInput::Pump(timeout_ms);
  TakeArrived();
}

}  // namespace PcPresent
