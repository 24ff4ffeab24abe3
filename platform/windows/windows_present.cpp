// The PC model on the Windows console: the program's screen buffer shows it, and the console's
// key events type into it.
#include "platform/shared/pc/pc_model.h"
#include "platform/shared/pc/pc_present.h"
#include "platform/windows/console_input.h"
#include "platform/windows/console_screen.h"

namespace PcPresent {

void ShowScreen() {
  const PcModel::Cursor& cursor = PcModel::CurrentCursor();
  ConsoleScreen::Present(PcModel::VisibleMemory(), cursor.row, cursor.column, cursor.start_line,
                         cursor.end_line, PcModel::ShapeSet());
}

// The console shows 80x25 in every mode; cursor and border follow with the next present.
void ScreenChanged(Change) { ShowScreen(); }

// The key events go into the PC's queue as far as it holds them; the rest wait in the
// console's own queue.
void TakeInput(Wait wait) { ConsoleInput::Pump(wait == kWait); }

// Ctrl-Break, or the console closed, logged off or shut down.
bool InputClosed() { return ConsoleInput::BreakPending(); }

}  // namespace PcPresent
