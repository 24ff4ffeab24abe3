// The simulated PC: the platform for tests.
//
// The PC model (display memory, BIOS video data, cursor, border, keyboard queue and break
// flag) with the machine that runs a case around it: a key script typed as the program
// reads, a tone log on a virtual millisecond clock, a mouse driver with its visibility
// counter and call log, a record of every frame written to the visible screen, captured
// standard output (also shown at the cursor, as DOS does), an allocator that can be made to
// refuse, injected file-service faults, and the exit status.
//
// The whole state lives in memory shared with forked children, so that a test can run the
// program (which ends by EndProgram) in a child and inspect everything afterwards.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "platform/shared/pc/pc_model.h"
#include "platform/shared/posix_files/file_seam.h"

namespace SimPc {

constexpr uint32_t kKeyCapacity = 4096;
constexpr uint32_t kToneCapacity = 4096;
constexpr uint32_t kMouseLogCapacity = 8192;
constexpr uint32_t kStdoutCapacity = 16384;
constexpr uint32_t kFrameCapacity = 16384;
constexpr uint32_t kFaultCapacity = 8;

// A key script entry: a BIOS key word, the break key, or another program's change of a file
// (kOtherProgramEntry + the change's index).
constexpr uint32_t kBreakEntry = 0x10000;
constexpr uint32_t kOtherProgramEntry = 0x20000;
constexpr uint32_t kOtherProgramCapacity = 4;
constexpr uint32_t kOtherProgramPokes = 4;
constexpr uint32_t kOtherProgramPathCapacity = 128;

constexpr uint32_t kOtherProgramCommandCapacity = 512;

// What another program does to a file while the program runs, which locks do not keep out:
// it rewrites the file in place (truncated and written again, the same length) with the
// pokes applied, or with no pokes only touches it; either way it leaves the stamp given.
// With a command, it is that shell command instead, run in the current directory.
struct OtherProgramChange {
  char command[kOtherProgramCommandCapacity];  // empty: the rewrite or touch below
  char path[kOtherProgramPathCapacity];        // POSIX path, from the current directory
  uint32_t poke_count;
  uint32_t offsets[kOtherProgramPokes];
  uint8_t values[kOtherProgramPokes];
  int64_t stamp_seconds;
  int64_t stamp_nanoseconds;
  bool done;  // it ran (and, when `failed`, could not do all of it)
  bool failed;
};

struct ToneEvent {
  uint64_t time_ms;
  uint16_t frequency_hz;  // 0: the tone stopped
};

// The mouse pointer stands on column 40, row 12.
constexpr uint32_t kPointerOffset = 2 * (80 * 12 + 40);

enum MouseCall : uint8_t { kMouseReset = 'R', kMouseShow = 'S', kMouseHide = 'H' };

// The file services a fault can be injected into: those of the POSIX file services' seam.
using FileService = FileSeam::Service;
using FileSeam::kServiceChangeDirectory;
using FileSeam::kServiceCheckUnchanged;
using FileSeam::kServiceClose;
using FileSeam::kServiceCount;
using FileSeam::kServiceFlush;
using FileSeam::kServiceGetAttributes;
using FileSeam::kServiceGetStamp;
using FileSeam::kServiceKeepBackup;
using FileSeam::kServiceOpen;
using FileSeam::kServiceRead;
using FileSeam::kServiceReturnToDirectory;
using FileSeam::kServiceSeek;
using FileSeam::kServiceSetStamp;
using FileSeam::kServiceWrite;

// The `skip`+1-th call of `service` (counting from the injection) fails with `error`.
// For reads and writes, an error of 0 means the call succeeds but transfers no byte.
struct FileFault {
  uint8_t service;
  uint32_t skip;
  uint16_t error;
  bool armed;
};

using Cursor = PcModel::Cursor;

// The PC (its display, cursor, border, keyboard queue and break flag, as PcModel keeps them)
// and the machine around it.
struct State : PcModel::State {
  // The key script: typed into the PC's queue one entry at a time as the program reads, so
  // that a break comes after the keys scripted before it.
  uint32_t keys[kKeyCapacity];
  uint32_t key_count;
  uint32_t key_next;  // entries read (after a run; during it, typed)
  bool keys_ran_out;  // the program waited for a key after the script's last
  OtherProgramChange other_changes[kOtherProgramCapacity];
  uint32_t other_change_count;

  // Speaker and clock.
  uint64_t clock_ms;
  ToneEvent tones[kToneCapacity];
  uint32_t tone_count;
  uint16_t tone_frequency_hz;  // 0 when silent

  // Mouse driver.
  bool mouse_installed;
  int16_t mouse_counter;
  uint16_t mouse_buttons;
  uint8_t mouse_saved_attribute;  // of the cell under the pointer while it is shown
  uint32_t mouse_mode_sets;       // the PC's mode sets the driver has seen
  uint8_t mouse_log[kMouseLogCapacity];
  uint32_t mouse_log_count;

  // Frames: every write to the visible screen, in order (stored apart, see Frame()).
  uint32_t frame_count;

  // Standard output.
  char stdout_text[kStdoutCapacity];
  uint32_t stdout_length;

  // Heap.
  int32_t allocations_allowed;  // -1: no limit
  uint32_t allocations_made;

  // File faults.
  FileFault faults[kFaultCapacity];
  uint32_t service_calls[kServiceCount];

  // The end of the program.
  bool ended;
  uint8_t exit_status;
};

// The state, created on first use in shared memory.
State& Machine();
// Powers the PC on: mode 3, 80 columns, both display memories blank (space, attribute 7),
// cursor at row 0, column 0 with shape 6-7, border 0, no keys, no mouse driver, clock 0,
// unlimited heap, no faults, no frames, nothing written.
void PowerOn();

// The visible display memory for the current mode.
uint8_t* VisibleMemory();
// Frame `index` (0 = first); nullptr past the recorded ones.
const uint8_t* Frame(uint32_t index);

// Scripting: keys are typed in this order.
void PushKeyWord(uint16_t word);
void PushCharacter(uint8_t ch);   // a key with a character code (scan code 0 is fine)
void PushExtended(uint8_t scan);  // a key without one: character 0, `scan`
void PushBreak();
// Another program changes a file once the program has read the keys scripted before it.
void PushOtherProgramChange(const OtherProgramChange& change);
void InstallMouseDriver(uint16_t buttons);
void LimitAllocations(int32_t allowed);
void InjectFileFault(FileService service, uint32_t skip, uint16_t error);

// Text of row `row` of `image` (80 characters; character 0 reads as a space), for checks.
void RowText(const uint8_t* image, uint8_t row, char out[81]);

// How a child run ended.
struct RunEnd {
  bool ended;         // EndProgram was called; Machine().exit_status holds the status
  bool returned;      // the body returned without ending the program
  int signal_number;  // the child died of this signal (0: it did not)
};
// Runs `body` in a forked child sharing the machine; returns when the child is gone.
RunEnd RunInChild(void (*body)());
// Runs `body` in this process, without a fork, so that a fuzzer sees its coverage and runs
// thousands of sessions a second: the program's end (and a script that runs out) returns
// here, and the files the program left open are closed, as DOS closes them at a program's
// end. Pre: the program's modules are as at its load (Editor::ResetProgram), the machine
// powered on. The body must hold nothing that needs unwinding (the core holds nothing).
RunEnd RunInProcess(void (*body)());

}  // namespace SimPc
