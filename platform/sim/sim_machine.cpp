// The machine that runs a case: the state in shared memory, the forked child, the scripts,
// the frame record and the fault seams.
#include <fcntl.h>
#include <setjmp.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/shared/posix_files/dos_files.h"
#include "platform/sim/sim_machine.h"
#include "platform/sim/sim_pc.h"

namespace SimPc {
namespace {

constexpr size_t kFrameBytes = PcModel::kScreenBytes;

// Null until the first call of Machine, which maps this and g_frames together. Both mappings are
// shared, so what a forked child writes there is what the parent reads after the wait.
State* g_state = nullptr;
uint8_t* g_frames = nullptr;
bool g_in_child = false;
// Where the program's end goes back to in RunInProcess.
bool g_in_process = false;
// Filled by setjmp in RunInProcess and valid only while that call is still on the stack, which
// g_in_process tells.
jmp_buf g_process_end;

// No swap set aside where the system can be told so (FreeBSD no longer can).
#if defined(MAP_NORESERVE)
constexpr int kSharedMemory = MAP_SHARED | MAP_ANONYMOUS | MAP_NORESERVE;
#else
constexpr int kSharedMemory = MAP_SHARED | MAP_ANONYMOUS;
#endif

// Never returns null: a failed mapping aborts, so callers use the result unchecked. Anonymous
// memory starts zeroed.
void* SharedMapping(size_t bytes) {
  void* memory = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, kSharedMemory, -1, 0);
  if (memory == MAP_FAILED) {
    std::perror("simulated PC: mmap");
    std::abort();
  }
  return memory;
}

// The key typed into the PC but not read when the program ends goes back to the script, so
// that the script's position counts the keys the program read. The script types one key at a
// time (sim_present.cpp): the PC's queue holds at most the last one typed.
[[noreturn]] void EndChild() {
  Machine().key_next -= PcModel::Attached().queue_count;
  // _exit flushes no stdio buffers, hence the flush first; it also keeps the child from running
  // the exit handlers it inherited from the parent.
  std::fflush(nullptr);
  _exit(0);
}

}  // namespace

void LeaveChild() {
  if (g_in_process) {
    Machine().key_next -= PcModel::Attached().queue_count;
    longjmp(g_process_end, 1);
  }
  if (!g_in_child) {
    std::fprintf(stderr, "simulated PC: the program ended outside SimPc::RunInChild\n");
    std::abort();
  }
  EndChild();
}

// The count goes on past kFrameCapacity while the pictures stop, so a long run still tells how
// many frames it drew.
void RecordFrame(const uint8_t* image) {
  State& machine = Machine();
  if (machine.frame_count < kFrameCapacity) {
    std::memcpy(g_frames + size_t{machine.frame_count} * kFrameBytes, image, kFrameBytes);
  }
  ++machine.frame_count;
}

State& Machine() {
  if (g_state == nullptr) {
    g_state = static_cast<State*>(SharedMapping(sizeof(State)));
    g_frames = static_cast<uint8_t*>(SharedMapping(size_t{kFrameCapacity} * kFrameBytes));
    // g_state is set before PowerOn, which calls Machine itself: that inner call finds the pointer
    // and returns instead of mapping again.
    PcModel::Attach(*g_state);
    PowerOn();
  }
  return *g_state;
}

void PowerOn() {
  State& machine = Machine();
  // Scripts, faults and counts all go. The frame pictures stay in memory, but a frame_count of 0
  // puts them out of Frame's reach.
  std::memset(&machine, 0, sizeof(State));
  PcModel::PowerOn();
  machine.allocations_allowed = -1;
}

uint8_t* VisibleMemory() {
  Machine();
  return PcModel::VisibleMemory();
}

const uint8_t* Frame(uint32_t index) {
  if (index >= Machine().frame_count || index >= kFrameCapacity) return nullptr;
  return g_frames + static_cast<size_t>(index) * kFrameBytes;
}

void PushKeyWord(uint16_t word) {
  State& machine = Machine();
  if (machine.key_count < kKeyCapacity) machine.keys[machine.key_count++] = word;
}
void PushCharacter(uint8_t ch) { PushKeyWord(ch); }
// The scan code goes in the high byte over a zero character: 48h becomes 4800h.
void PushExtended(uint8_t scan) { PushKeyWord(static_cast<uint16_t>(scan << 8)); }
void PushBreak() {
  State& machine = Machine();
  if (machine.key_count < kKeyCapacity) machine.keys[machine.key_count++] = kBreakEntry;
}

void PushOtherProgramChange(const OtherProgramChange& change) {
  State& machine = Machine();
  // Both limits are tested before either array is written, so a change is never stored without the
  // script entry that triggers it. The entry carries the index: the third change is
  // kOtherProgramEntry + 2.
  if (machine.other_change_count >= kOtherProgramCapacity || machine.key_count >= kKeyCapacity) {
    return;
  }
  machine.other_changes[machine.other_change_count] = change;
  machine.keys[machine.key_count++] = kOtherProgramEntry + machine.other_change_count++;
}

// A plain program of its own: no locks, the whole file read, truncated, written again.
void RunOtherProgram(uint32_t index) {
  OtherProgramChange& change = Machine().other_changes[index];
  change.done = true;
  if (change.command[0] != '\0') {
    change.failed = std::system(change.command) != 0;
    return;
  }
  uint8_t bytes[65536];
  ssize_t size = 0;
  int descriptor = open(change.path, O_RDONLY | O_CLOEXEC);
  if (descriptor >= 0) size = read(descriptor, bytes, sizeof bytes);
  if (descriptor >= 0) close(descriptor);
  if (descriptor < 0 || size < 0) {
    change.failed = true;
    return;
  }
  // Without pokes the contents stay as they are and only the time stamp changes.
  if (change.poke_count > 0) {
    for (uint32_t i = 0; i < change.poke_count && i < kOtherProgramPokes; ++i) {
      if (change.offsets[i] < static_cast<size_t>(size))
        bytes[change.offsets[i]] = change.values[i];
    }
    descriptor = open(change.path, O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (descriptor < 0 || write(descriptor, bytes, static_cast<size_t>(size)) != size) {
      change.failed = true;
    }
    if (descriptor >= 0) close(descriptor);
  }
  // Stamped after the write and close, since writing would set the modification time to now.
  // UTIME_OMIT leaves the access time alone.
  const timespec times[2] = {
      {0, UTIME_OMIT},
      {static_cast<time_t>(change.stamp_seconds), static_cast<long>(change.stamp_nanoseconds)}};
  if (utimensat(AT_FDCWD, change.path, times, 0) != 0) change.failed = true;
}

void InstallMouseDriver(uint16_t buttons) {
  Machine().mouse_installed = true;
  Machine().mouse_buttons = buttons;
}

void LimitAllocations(int32_t allowed) { Machine().allocations_allowed = allowed; }

// `skip` calls of the service pass before one fails: with 2, the third fails. Faults on one
// service count down together, so two with skip 1 fail the second and third calls. With every slot
// armed the request is dropped.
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
    // A row is 80 cells of two bytes, character first: row 2, column 3 is at 2 * 160 + 3 * 2 =
    // 326.
    const uint8_t ch = image[static_cast<size_t>(row) * 160 + static_cast<size_t>(x) * 2];
    out[x] = ch == 0 ? ' ' : static_cast<char>(ch);
  }
  out[80] = '\0';
}

RunEnd RunInChild(void (*body)()) {
  // The mapping must exist before the fork, or the child would make one of its own that the parent
  // never sees. The flush keeps buffered output from being printed by both processes.
  Machine();
  std::fflush(nullptr);
  pid_t child = fork();
  if (child < 0) {
    std::perror("simulated PC: fork");
    std::abort();
  }
  if (child == 0) {
    g_in_child = true;
    body();
    EndChild();
  }
  int status = 0;
  // A signal can interrupt the wait, which is then taken up again.
  while (waitpid(child, &status, 0) < 0) {
  }
  RunEnd end{};
  end.ended = Machine().ended;
  end.returned = !end.ended && WIFEXITED(status) && !Machine().keys_ran_out;
  end.signal_number = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  return end;
}

RunEnd RunInProcess(void (*body)()) {
  Machine();
  g_in_process = true;
  // setjmp gives 0 at first and runs the body; LeaveChild's longjmp comes back here with 1, which
  // skips the body and goes on to the clean-up.
  if (setjmp(g_process_end) == 0) body();
  g_in_process = false;
  // No process exit closes the program's files here, so they are closed by hand before the next
  // run.
  PosixDos::CloseEveryFile();
  RunEnd end{};
  end.ended = Machine().ended;
  end.returned = !end.ended && !Machine().keys_ran_out;
  return end;
}

}  // namespace SimPc
