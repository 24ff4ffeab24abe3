/*
 * Plays the Platform interface for tests on one State record: display calls act on memory arrays,
 * key reads on a script, waits on a counter, and output is kept for inspection. A test powers the
 * machine on, scripts keys and faults, passes a body to RunInChild or RunInProcess, then reads the
 * State. The State and the frames lie in a mapping shared across fork, so what a child does is
 * visible to its parent. A run can end in the middle of the program through LeaveChild, so the
 * Platform calls record their results before they leave.
 */
#include "platform/sim/sim_pc.h"

#include <setjmp.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/platform.h"
#include "platform/posix/dos_files.h"

namespace SimPc {
namespace {

State* g_state = nullptr;
// The heap: screen images are never freed, so power-on simply starts it again.
struct HeapImage {
  uint8_t bytes[4000];
};
constexpr uint32_t kHeapImages = 64;
// Ordinary memory, unlike the State: what a forked child writes into its images stays in the
// child. The index of the next free image, allocations_made, is in the shared State.
HeapImage g_heap[kHeapImages];
// One 4000-byte picture per frame, kept outside the State so that PowerOn's memset does not have
// to clear it.
uint8_t* g_frames = nullptr;
// Set after the fork and only in the child's copy, so the parent still reads false.
bool g_in_child = false;

// An anonymous shared mapping is inherited by fork and stays the same memory on both sides.
// Failure aborts, so callers need no check for null.
void* SharedMapping(size_t bytes) {
  void* memory = mmap(nullptr, bytes, PROT_READ | PROT_WRITE,
                      MAP_SHARED | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (memory == MAP_FAILED) {
    std::perror("simulated PC: mmap");
    std::abort();
  }
  return memory;
}

// Where the program's end goes back to in RunInProcess.
bool g_in_process = false;
jmp_buf g_process_end;

// Leaves the child at once; the parent reads the shared state. In RunInProcess, goes back
// to it instead.
[[noreturn]] void LeaveChild() {
  if (g_in_process) longjmp(g_process_end, 1);
  if (!g_in_child) {
    std::fprintf(stderr, "simulated PC: the program ended outside SimPc::RunInChild\n");
    std::abort();
  }
  // _exit skips the flushing of stdio buffers, so text the program has printed would be lost
  // without this.
  std::fflush(nullptr);
  _exit(0);
}

// Each cell is a character byte followed by its attribute byte, hence the step of 2.
void BlankMemory(uint8_t* memory) {
  for (uint32_t i = 0; i < Platform::kScreenBytes; i += 2) {
    memory[i] = ' ';
    memory[i + 1] = 0x07;
  }
}

uint16_t ColumnsForMode(uint8_t mode) {
  return mode <= 1 || mode == 0x0D || mode == 0x13 ? 40 : 80;
}

// The BIOS teletype: writes at the cursor, CR to column 0, LF down a row, scrolling at the
// bottom with a blank line in attribute 7.
void TeletypeWrite(uint8_t ch) {
  State& machine = Machine();
  uint8_t* memory = VisibleMemory();
  Cursor& cursor = machine.cursor;
  // A cursor placed off the 80x25 screen writes on its last row or column.
  if (cursor.row > 24) cursor.row = 24;
  if (cursor.column > 79) cursor.column = 79;
  if (ch == '\r') {
    cursor.column = 0;
    return;
  }
  if (ch == '\n') {
    if (cursor.row < 24) {
      ++cursor.row;
      return;
    }
    // Rows 1 to 24, 24 * 160 = 3840 bytes, move up over row 0. The ranges overlap, which memmove
    // allows and memcpy does not. The cursor stays on row 24, whose bytes 3840 to 3999 are blanked
    // next.
    std::memmove(memory, memory + 160, 3840);
    for (uint32_t i = 3840; i < 4000; i += 2) {
      memory[i] = ' ';
      memory[i + 1] = 0x07;
    }
    return;
  }
  // The bell character neither marks a cell nor moves the cursor.
  if (ch == 7) return;
  memory[size_t{cursor.row} * 160 + size_t{cursor.column} * 2] = ch;
  // A character in column 79 wraps at once: the cursor goes to column 0 and the line feed moves it
  // down a row. On row 24 that scrolls, so writing the bottom right cell moves the whole screen
  // up.
  if (++cursor.column == 80) {
    cursor.column = 0;
    TeletypeWrite('\n');
  }
}

}  // namespace

// g_state is set before PowerOn runs because PowerOn calls Machine itself; with the pointer still
// null the two would call each other without end.
State& Machine() {
  if (g_state == nullptr) {
    g_state = static_cast<State*>(SharedMapping(sizeof(State)));
    g_frames = static_cast<uint8_t*>(SharedMapping(size_t{kFrameCapacity} * 4000));
    PowerOn();
  }
  return *g_state;
}

// Clearing the whole State also empties the script, the logs and the faults, and sets
// allocations_made to 0, which hands the heap images out again from the first. Only values that
// are not zero at power-on need setting afterwards.
void PowerOn() {
  State& machine = Machine();
  std::memset(&machine, 0, sizeof(State));
  BlankMemory(machine.monochrome_memory);
  BlankMemory(machine.colour_memory);
  machine.video_mode = 3;
  machine.column_count = 80;
  machine.cursor = Cursor{0, 0, 6, 7};
  machine.allocations_allowed = -1;
}

uint8_t* VisibleMemory() {
  State& machine = Machine();
  return machine.video_mode == 7 ? machine.monochrome_memory : machine.colour_memory;
}

// Two limits apply: frame_count goes on counting after the store is full, and pictures from before
// the last power-on still lie in the store beyond frame_count.
const uint8_t* Frame(uint32_t index) {
  if (index >= Machine().frame_count || index >= kFrameCapacity) return nullptr;
  return g_frames + static_cast<size_t>(index) * 4000;
}

// A script that already holds kKeyCapacity entries drops further ones without notice.
void PushKeyWord(uint16_t word) {
  State& machine = Machine();
  if (machine.key_count < kKeyCapacity) machine.keys[machine.key_count++] = word;
}
void PushCharacter(uint8_t ch) { PushKeyWord(ch); }
void PushExtended(uint8_t scan) { PushKeyWord(static_cast<uint16_t>(scan << 8)); }
// kBreakEntry is 0x10000, one past the largest key word, so it cannot be mistaken for a key; it
// does not fit PushKeyWord's 16-bit parameter either and is stored directly.
void PushBreak() {
  State& machine = Machine();
  if (machine.key_count < kKeyCapacity) machine.keys[machine.key_count++] = kBreakEntry;
}

void InstallMouseDriver(uint16_t buttons) {
  Machine().mouse_installed = true;
  Machine().mouse_buttons = buttons;
}

void LimitAllocations(int32_t allowed) { Machine().allocations_allowed = allowed; }

// Takes the first slot that is not armed, so a fault that has fired makes room for a new one. With
// all 8 slots armed the request is dropped.
void InjectFileFault(FileService service, uint32_t skip, uint16_t error) {
  State& machine = Machine();
  for (FileFault& fault : machine.faults) {
    if (!fault.armed) {
      fault = FileFault{service, skip, error, true};
      return;
    }
  }
}

void RowText(const uint8_t* image, uint8_t row, char out[81]) {
  for (int x = 0; x < 80; ++x) {
    const uint8_t ch = image[static_cast<size_t>(row) * 160 + static_cast<size_t>(x) * 2];
    out[x] = ch == 0 ? ' ' : static_cast<char>(ch);
  }
  out[80] = '\0';
}

RunEnd RunInChild(void (*body)()) {
  // The mapping must exist before the fork; a child that created it on first use would have one
  // its parent cannot see.
  Machine();
  // Text still buffered here would be copied into the child and printed twice.
  std::fflush(nullptr);
  pid_t child = fork();
  if (child < 0) {
    std::perror("simulated PC: fork");
    std::abort();
  }
  if (child == 0) {
    g_in_child = true;
    body();
    _exit(0);
  }
  int status = 0;
  // A wait interrupted by a signal returns -1 and is tried again.
  while (waitpid(child, &status, 0) < 0) {
  }
  RunEnd end{};
  end.ended = Machine().ended;
  // A child whose script ran out also exits normally with status 0, so keys_ran_out is needed to
  // tell it from a body that returned.
  end.returned = !end.ended && WIFEXITED(status) && !Machine().keys_ran_out;
  end.signal_number = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  return end;
}

RunEnd RunInProcess(void (*body)()) {
  Machine();
  g_in_process = true;
  // setjmp gives 0 on the first pass and runs the body. LeaveChild's longjmp comes back here with
  // 1, which skips the body and goes on to the same clean-up as a normal return.
  if (setjmp(g_process_end) == 0) body();
  g_in_process = false;
  PosixDos::CloseEveryFile();
  RunEnd end{};
  end.ended = Machine().ended;
  end.returned = !end.ended && !Machine().keys_ran_out;
  return end;
}

}  // namespace SimPc

// ---- The platform, as the simulated PC plays it ----------------------------------------------

namespace Platform {

using SimPc::Machine;

void ReadDisplayMemory(uint16_t segment, uint8_t* image) {
  std::memcpy(image,
              segment == kMonochromeSegment ? Machine().monochrome_memory : Machine().colour_memory,
              kScreenBytes);
}

void WriteDisplayMemory(uint16_t segment, const uint8_t* image) {
  SimPc::State& machine = Machine();
  uint8_t* memory =
      segment == kMonochromeSegment ? machine.monochrome_memory : machine.colour_memory;
  std::memcpy(memory, image, kScreenBytes);
  // Only writes to the memory the current mode shows become frames: in mode 3 a write to the
  // monochrome segment changes that memory and records nothing. Past kFrameCapacity the picture is
  // not kept but the count below still rises.
  if (memory == SimPc::VisibleMemory() && machine.frame_count < SimPc::kFrameCapacity) {
    std::memcpy(SimPc::g_frames + size_t{machine.frame_count} * 4000, image, kScreenBytes);
  }
  if (memory == SimPc::VisibleMemory()) ++machine.frame_count;
}

uint8_t BiosVideoMode() { return Machine().video_mode; }
uint16_t BiosColumnCount() { return Machine().column_count; }

void VideoSetMode(uint8_t mode) {
  SimPc::State& machine = Machine();
  ++machine.set_mode_calls;
  machine.video_mode = mode;
  machine.column_count = SimPc::ColumnsForMode(mode);
  // VisibleMemory chooses by video_mode, so the new mode must be stored first. The memory that is
  // not visible in the new mode keeps its contents.
  SimPc::BlankMemory(SimPc::VisibleMemory());
  machine.cursor = SimPc::Cursor{0, 0, 6, 7};
  // A mouse driver watches the mode set and resets its pointer: hidden, at counter -1, the
  // cell it had saved forgotten with the screen it was saved from.
  if (machine.mouse_installed) machine.mouse_counter = -1;
}

void VideoSetCursorType(uint8_t start_line, uint8_t end_line) {
  Machine().cursor.start_line = start_line;
  Machine().cursor.end_line = end_line;
}

void VideoSetCursorPosition(uint8_t row, uint8_t column) {
  Machine().cursor.row = row;
  Machine().cursor.column = column;
}

void VideoReadCursor(uint8_t& row, uint8_t& column, uint8_t& start_line, uint8_t& end_line) {
  const SimPc::Cursor& cursor = Machine().cursor;
  row = cursor.row;
  column = cursor.column;
  start_line = cursor.start_line;
  end_line = cursor.end_line;
}

void VideoReadMode(uint8_t& mode, uint8_t& columns) {
  mode = Machine().video_mode;
  columns = static_cast<uint8_t>(Machine().column_count);
}

void VideoSetBorder(uint8_t colour) { Machine().border = colour; }

void ArmBreakKey() { Machine().break_armed = true; }
bool BreakKeyPending() { return Machine().break_flag; }

uint16_t ReadKeyWord() {
  SimPc::State& machine = Machine();
  if (machine.key_next >= machine.key_count) {
    // A script that runs out would wait for ever on a real PC; end the run visibly instead.
    machine.keys_ran_out = true;
    SimPc::LeaveChild();
  }
  uint32_t entry = machine.keys[machine.key_next++];
  if (entry == SimPc::kBreakEntry) {
    // A break that comes before ArmBreakKey sets no flag, but its entry is used up and the read
    // still answers 0.
    if (machine.break_armed) machine.break_flag = true;
    return 0;
  }
  return static_cast<uint16_t>(entry);
}

// A scripted break counts as available too, although reading it gives 0.
bool KeyAvailable() { return Machine().key_next < Machine().key_count; }

void ToneOn(uint16_t frequency_hz) {
  // A frequency of 18 or less is ignored entirely: a tone already sounding goes on and nothing is
  // logged.
  if (frequency_hz <= 18) return;
  SimPc::State& machine = Machine();
  machine.tone_frequency_hz = frequency_hz;
  if (machine.tone_count < SimPc::kToneCapacity) {
    machine.tones[machine.tone_count++] = SimPc::ToneEvent{machine.clock_ms, frequency_hz};
  }
}

void ToneOff() {
  SimPc::State& machine = Machine();
  machine.tone_frequency_hz = 0;
  if (machine.tone_count < SimPc::kToneCapacity) {
    machine.tones[machine.tone_count++] = SimPc::ToneEvent{machine.clock_ms, 0};
  }
}

// Nothing sleeps; only the clock that stamps the tone events advances.
void WaitMs(uint16_t milliseconds) { Machine().clock_ms += milliseconds; }

namespace {
void LogMouse(uint8_t call) {
  SimPc::State& machine = Machine();
  if (machine.mouse_log_count < SimPc::kMouseLogCapacity) {
    machine.mouse_log[machine.mouse_log_count++] = call;
  }
}
}  // namespace

uint16_t MouseDriverReset(uint16_t& button_count) {
  SimPc::State& machine = Machine();
  LogMouse(SimPc::kMouseReset);
  if (!machine.mouse_installed) {
    button_count = 0;
    return 0;
  }
  machine.mouse_counter = -1;
  button_count = machine.mouse_buttons;
  return 0xFFFF;
}

// The text-mode pointer marks the cell under it by inverting its attribute, and gives the
// cell back when it is taken off the screen.
void MouseDriverShow() {
  SimPc::State& machine = Machine();
  LogMouse(SimPc::kMouseShow);
  if (!machine.mouse_installed || machine.mouse_counter >= 0) return;
  // The counter is -1 or lower while hidden and stops at 0 when shown, so each further hide needs
  // its own show: after two hides from 0 it is -2, and the second show brings the pointer back.
  // Attribute 0x07 then becomes 0x07 ^ 0x77 = 0x70.
  if (++machine.mouse_counter == 0) {
    uint8_t& cell = SimPc::VisibleMemory()[SimPc::kPointerOffset + 1];
    machine.mouse_saved_attribute = cell;
    cell = static_cast<uint8_t>(cell ^ 0x77);
  }
}

void MouseDriverHide() {
  SimPc::State& machine = Machine();
  LogMouse(SimPc::kMouseHide);
  if (!machine.mouse_installed) return;
  // The test sees the value before the decrement, so only the hide that leaves 0 restores the
  // cell; later ones just count down.
  if (machine.mouse_counter-- == 0) {
    SimPc::VisibleMemory()[SimPc::kPointerOffset + 1] = machine.mouse_saved_attribute;
  }
}

void WriteStandardOutput(const uint8_t* bytes, uint16_t length) {
  SimPc::State& machine = Machine();
  for (uint16_t i = 0; i < length; ++i) {
    // One byte is always left over, so the text, zeroed at power-on, stays NUL terminated. Output
    // beyond that still reaches the screen.
    if (machine.stdout_length + 1 < SimPc::kStdoutCapacity) {
      machine.stdout_text[machine.stdout_length++] = static_cast<char>(bytes[i]);
    }
    SimPc::TeletypeWrite(bytes[i]);
  }
}

uint8_t* AllocateScreenImage() {
  SimPc::State& machine = Machine();
  // With 2 allowed, the first two calls succeed and the third gets nullptr. Refused calls are not
  // counted, so raising the limit lets later calls succeed.
  if (machine.allocations_allowed >= 0 &&
      machine.allocations_made >= static_cast<uint32_t>(machine.allocations_allowed)) {
    return nullptr;
  }
  if (machine.allocations_made >= SimPc::kHeapImages) {
    std::fprintf(stderr, "simulated PC: more than %u screen images since power-on\n",
                 SimPc::kHeapImages);
    std::abort();
  }
  return SimPc::g_heap[machine.allocations_made++].bytes;
}

void EndProgram(uint8_t status) {
  SimPc::State& machine = Machine();
  // The end and its status must be stored before LeaveChild, which does not return.
  machine.ended = true;
  machine.exit_status = status;
  SimPc::LeaveChild();
}

}  // namespace Platform
