// How the simulated PC shows its screen and where its keys come from: every image written to
// the visible screen is a frame of the record, and the keys are the script's.
#include "platform/pc/pc_present.h"
#include "platform/sim/sim_machine.h"
#include "platform/sim/sim_pc.h"

namespace PcPresent {

// A mode set blanks the screen but is not an image the program wrote: no frame.
void ScreenChanged(Change change) {
  if (change == kImageWritten) SimPc::RecordFrame(PcModel::VisibleMemory());
}

// The script is typed one key at a time, the next once the one before has been read, so that
// the script's position is what the program has read (see SimPc::LeaveChild). Every scripted
// key counts as typed ahead: a look finds it. A break is pressed once the keys before it have
// been read and the program waits for the next, so it arrives during that read, as the script
// orders it. Another program's change happens once the keys before it have been read. A
// program that waits after the script's last key would wait for ever on a real
// PC: the run ends visibly instead.
void WaitForKeys(int32_t timeout_ms) {
  SimPc::State& machine = SimPc::Machine();
  while (!PcModel::KeyWaiting() && machine.key_next < machine.key_count) {
    const uint32_t entry = machine.keys[machine.key_next];
    if (entry == SimPc::kBreakEntry) {
      if (timeout_ms == 0 && !PcModel::BreakPending()) break;
      PcModel::PressBreak();  // while the break is pending, a further one adds nothing
    } else if (entry >= SimPc::kOtherProgramEntry) {
      SimPc::RunOtherProgram(entry - SimPc::kOtherProgramEntry);
    } else {
      PcModel::PushKeyWord(static_cast<uint16_t>(entry));
    }
    ++machine.key_next;
  }
  if (timeout_ms == 0 || PcModel::KeyWaiting() || PcModel::BreakPending()) return;
  if (timeout_ms > 0) {
    machine.clock_ms += static_cast<uint32_t>(timeout_ms);  // nothing comes meanwhile
    return;
  }
  machine.keys_ran_out = true;
  SimPc::LeaveChild();
}

}  // namespace PcPresent
