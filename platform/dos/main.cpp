// BMEDIT.COM's entry, called by the start-up code (start.S) with the segments, the stack and
// the zeroed data in place.
#include "editor/editor.h"
#include "platform/dos/dos_process.h"

extern "C" [[noreturn]] void dos_program_main() {
  DosCommandLine::Answer();
  DosProcess::CalibrateDelay();
  Editor::RunProgram();
}
