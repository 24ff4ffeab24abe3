// How the simulated PC shows its screen and where its keys come from: every image written to
// the visible screen is a frame of the record, and the keys are the script's.
#include "platform/shared/pc/pc_present.h"
#include "platform/sim/sim_machine.h"
#include "platform/sim/sim_pc.h"

namespace PcPresent {

// A mode set blanks the screen but is not an image the program wrote: no frame.
void ScreenChanged(Change change) {
  if (change == kImageWritten) SimPc::RecordFrame(PcModel::VisibleMemory());
}

void ShowScreen() {}

// The script is typed one key at a time, the next once the one before has been read, so that
// the script's position is what the program has read (see SimPc::LeaveChild). Every scripted
// key counts as typed ahead: a look finds it. A break is pressed once the keys before it have
// been read and the program waits for the next, so it arrives during that read, as the script
// orders it; the keys scripted after it are still typed, for the break path to empty.
// Another program's change happens once the keys before it have been read. A
// program that waits after the script's last key would wait for ever on a real PC: the run
// ends visibly instead.
void TakeInput(Wait wait) {
  SimPc::State& machine = SimPc::Machine();
  while (!PcModel::KeyWaiting() && machine.key_next < machine.key_count) {
    const uint32_t entry = machine.keys[machine.key_next];
    if (entry == SimPc::kBreakEntry) {
      if (wait == kLook && !PcModel::BreakPending()) break;
      PcModel::PressBreak();  // while the break is pending, a further one adds nothing
    } else if (entry >= SimPc::kOtherProgramEntry) {
      SimPc::RunOtherProgram(entry - SimPc::kOtherProgramEntry);
    } else {
      PcModel::PushKeyWord(static_cast<uint16_t>(entry));
    }
    ++machine.key_next;
  }
  if (wait == kLook || PcModel::KeyWaiting() || PcModel::BreakPending()) return;
  machine.keys_ran_out = true;
  SimPc::LeaveChild();
}

// The script's break is the PC's break key, pressed where the script has it.
bool InputClosed() { return false; }

}  // namespace PcPresent
