// DRIVER.COM's run: read the case, prepare the display, run the program, record the result.
#include "platform/dos/real_mode.h"
#include "tests/dos/driver.h"

using namespace DriverProtocol;

extern "C" {
uint8_t driver_stdout_bytes[kStdoutCapacity];
uint16_t driver_stdout_length = 0;
// The extern declaration in driver.h gives this constant external linkage; a const defined without
// one would be local to this file.
const uint16_t driver_stdout_capacity = kStdoutCapacity;
}

namespace Driver {

CaseFile g_case;
// Starts out all zero, and the run relies on it: ran_out then means kKeysSufficed, vectors_kept
// gains bits by OR, and snapshot_count is the index of the next free snapshot.
ResultFile g_result;
uint32_t g_start_clocks = 0;

namespace {

constexpr uint16_t kTimerCommandPort = 0x43;
constexpr uint16_t kTimerChannel0Port = 0x40;
constexpr uint8_t kChannel0Latch = 0x00;
// Channel 0, low then high byte, binary: mode 2 (rate generator) counts down by one; mode 3,
// the BIOS's square wave, by two, twice a period. Both divide by 65536 (a count of 0).
constexpr uint8_t kChannel0RateGenerator = 0x34;
constexpr uint8_t kChannel0SquareWave = 0x36;

// The count must follow the command, low byte then high byte, hence the two writes. Dividing by
// 65536 in both modes keeps the BIOS tick rate unchanged.
void SetChannel0(uint8_t command) {
  RealMode::OutPort(kTimerCommandPort, command);
  RealMode::OutPort(kTimerChannel0Port, 0);
  RealMode::OutPort(kTimerChannel0Port, 0);
}

uint16_t Ticks() { return RealMode::ReadFarWord(0x40, 0x6C); }

}  // namespace

// Needs channel 0 in mode 2, so it is meaningful only between the two SetChannel0 calls in Run.
// The value wraps after 65536 ticks, about an hour; unsigned subtraction still gives the right
// difference across one wrap.
uint32_t Clocks() {
  // A tick that comes between the two reads of the tick count makes the count in between
  // belong to either: read again.
  for (;;) {
    const uint16_t ticks = Ticks();
    // The latch freezes the count, so that the low and the high byte read next belong to the same
    // moment although the channel goes on counting.
    RealMode::OutPort(kTimerCommandPort, kChannel0Latch);
    const uint8_t low = RealMode::InPort(kTimerChannel0Port);
    const uint8_t high = RealMode::InPort(kTimerChannel0Port);
    if (Ticks() != ticks) continue;
    const uint16_t count = static_cast<uint16_t>(high << 8 | low);
    // Negating the falling count gives the clocks since the tick: with ticks 5 and count 65436, 0
    // - 65436 is 100 in 16 bits, and the result is 5 * 65536 + 100 = 327780.
    return uint32_t{ticks} << 16 | static_cast<uint16_t>(0 - count);
  }
}

namespace {

constexpr uint16_t kPspCommandTail = 0x80;
constexpr uint16_t kPathBytes = 80;
constexpr uint8_t kBadUsage = 1;
constexpr uint8_t kBadCase = 2;
constexpr uint8_t kCannotWriteResult = 3;

// The offset comes first, as in the interrupt vector table and in the parameter block of INT 21h
// 4Bh.
struct FarPointer {
  uint16_t offset;
  uint16_t segment;
};

// INT 21h 4Bh 00h: environment, command tail and the two FCBs.
struct ExecParameters {
  uint16_t environment_segment;  // 0: a copy of the driver's
  FarPointer command_tail;
  FarPointer first_fcb;
  FarPointer second_fcb;
};

char g_program[kPathBytes];
char g_game_directory[kPathBytes];
char g_result_directory[kPathBytes];
// The 16 extra bytes take the backslash, the longest name used (RESULT.BIN, 10 characters) and the
// final zero after a directory of up to 79 characters.
char g_file_name[kPathBytes + 16];
// The program's command tail: what follows the driver's own three words, as DOS passes a
// tail (its length, the text from the blank before it, a CR).
uint8_t g_tail[128] = {0, '\r'};

// A .COM program has its PSP, code and data in one segment, so CS also serves as the segment of
// the command tail, of g_tail and of the hooks.
uint16_t Segment() {
  uint16_t segment;
  asm("movw %%cs, %w0" : "=r"(segment));
  return segment;
}

// Gives the DOS error code, or 0 on success; a successful call's result, such as a file handle,
// stays in registers.ax for the caller.
uint16_t Dos(RealMode::Registers& registers) {
  return RealMode::Interrupt<0x21>(registers) ? registers.ax : 0;
}

void WriteMessage(const char* text) {
  uint16_t length = 0;
  while (text[length] != 0) ++length;
  RealMode::Registers registers;
  registers.ax = 0x4000;
  registers.bx = 2;  // standard error
  registers.cx = length;
  registers.dx = RealMode::Offset(text);
  Dos(registers);
}

[[noreturn]] void Exit(uint8_t status) {
  RealMode::Registers registers;
  registers.ax = static_cast<uint16_t>(0x4C00 | status);
  Dos(registers);
  for (;;) {
  }
}

// Called only before Run changes a vector or after it has put them all back, so there is nothing
// to undo here. A new call in between would leave vectors pointing into a program that has ended.
[[noreturn]] void Fail(const char* why, uint8_t status) {
  WriteMessage("DRIVER: ");
  WriteMessage(why);
  WriteMessage("\r\n");
  Exit(status);
}

// The next word of the command tail into `out`; false when there is none.
bool NextWord(const uint8_t* tail, uint8_t length, uint8_t& at, char (&out)[kPathBytes]) {
  while (at < length && tail[at] == ' ') ++at;
  uint8_t count = 0;
  while (at < length && tail[at] != ' ' && count + 1 < kPathBytes)
    out[count++] = static_cast<char>(tail[at++]);
  out[count] = 0;
  return count > 0;
}

void ReadArguments() {
  uint8_t tail[128];
  RealMode::CopyFromFar(Segment(), kPspCommandTail, tail, sizeof tail);
  // The first byte is the length, which leaves at most 127 characters of text in the 128 bytes.
  const uint8_t length = tail[0] < 127 ? tail[0] : 127;
  uint8_t at = 0;
  if (!NextWord(tail + 1, length, at, g_program) ||
      !NextWord(tail + 1, length, at, g_game_directory) ||
      !NextWord(tail + 1, length, at, g_result_directory)) {
    Fail("usage: DRIVER program game-directory result-directory [argument ...]", kBadUsage);
  }
  while (at < length && tail[1 + at] == ' ') ++at;
  uint8_t count = 0;
  // With "/x" after the three words, g_tail becomes 3, blank, '/', 'x', CR; with nothing after
  // them it is 0, CR. The loop stops at 126 characters, so the CR still fits in the last byte.
  if (at < length) g_tail[1 + count++] = ' ';
  while (at < length && tail[1 + at] != '\r' && count + 2u < sizeof g_tail) {
    g_tail[1 + count++] = tail[1 + at++];
  }
  g_tail[0] = count;
  g_tail[1 + count] = '\r';
}

// g_file_name becomes the result directory with `name` appended.
const char* ResultPath(const char* name) {
  // Each call overwrites the one shared buffer, so a path is good only until the next call.
  uint16_t length = 0;
  for (const char* from = g_result_directory; *from != 0;) g_file_name[length++] = *from++;
  g_file_name[length++] = '\\';
  while (*name != 0) g_file_name[length++] = *name++;
  g_file_name[length] = 0;
  return g_file_name;
}

void ReadCase() {
  RealMode::Registers registers;
  registers.ax = 0x3D00;
  registers.dx = RealMode::Offset(ResultPath("CASE.BIN"));
  if (Dos(registers) != 0) Fail("cannot open CASE.BIN", kBadCase);
  const uint16_t handle = registers.ax;
  registers = {};
  registers.ax = 0x3F00;
  registers.bx = handle;
  registers.cx = sizeof g_case;
  registers.dx = RealMode::Offset(&g_case);
  // A file that ends early is accepted as long as it holds everything before the key array, 32 +
  // 4000 = 4032 bytes; the runner need not write unused keys.
  const bool read = Dos(registers) == 0 && registers.ax >= sizeof g_case - sizeof g_case.keys;
  registers = {};
  registers.ax = 0x3E00;
  registers.bx = handle;
  Dos(registers);
  // The limits on both counts matter later: the key hook indexes the keys and snapshots by them
  // without a check of its own.
  if (!read || g_case.magic[0] != 'B' || g_case.magic[1] != 'M' || g_case.magic[2] != 'C' ||
      g_case.magic[3] != '1' || g_case.key_count > kMaxKeys ||
      g_case.snapshot_count > kMaxSnapshots) {
    Fail("CASE.BIN is not a case file", kBadCase);
  }
}

void WriteResult() {
  RealMode::Registers registers;
  registers.ax = 0x3C00;
  registers.cx = 0;
  registers.dx = RealMode::Offset(ResultPath("RESULT.BIN"));
  if (Dos(registers) != 0) Fail("cannot create RESULT.BIN", kCannotWriteResult);
  const uint16_t handle = registers.ax;
  registers = {};
  registers.ax = 0x4000;
  registers.bx = handle;
  registers.cx = sizeof g_result;
  registers.dx = RealMode::Offset(&g_result);
  // On a full disk DOS reports success but a smaller count in AX, so the count is compared too.
  // The structure, 33124 bytes, fits in one write with a 16-bit length.
  const bool written = Dos(registers) == 0 && registers.ax == sizeof g_result;
  registers = {};
  registers.ax = 0x3E00;
  registers.bx = handle;
  if (Dos(registers) != 0 || !written) Fail("cannot write RESULT.BIN", kCannotWriteResult);
}

void ChangeToGameDirectory() {
  if (g_game_directory[1] == ':') {
    RealMode::Registers registers;
    registers.ax = 0x0E00;
    // INT 21h 3Bh does not change the current drive, so the drive is selected first: 'C' or 'c'
    // gives 2, counting from A as 0.
    registers.dx = static_cast<uint16_t>((g_game_directory[0] | 0x20) - 'a');
    Dos(registers);
  }
  RealMode::Registers registers;
  registers.ax = 0x3B00;
  registers.dx = RealMode::Offset(g_game_directory);
  if (Dos(registers) != 0) Fail("cannot change to the game directory", kBadCase);
}

FarPointer GetVector(uint8_t number) {
  // Four bytes a vector from address 0: INT 16h is read at 58h.
  return FarPointer{RealMode::ReadFarWord(0, static_cast<uint16_t>(number * 4)),
                    RealMode::ReadFarWord(0, static_cast<uint16_t>(number * 4 + 2))};
}

void SetVector(uint8_t number, FarPointer vector) {
  const uint16_t ax = static_cast<uint16_t>(0x2500 | number);
  // DOS takes the new vector in DS:DX, so DS is changed just for the call and restored before
  // other code uses the driver's data.
  asm volatile("pushw %%ds\n\tmovw %w[segment], %%ds\n\tint $0x21\n\tpopw %%ds"
               :
               : "a"(ax), "d"(vector.offset), [segment] "r"(vector.segment)
               : "memory", "cc");
}

uint32_t AsLong(FarPointer vector) { return uint32_t{vector.segment} << 16 | vector.offset; }

void Video(uint16_t ax, uint16_t bx, uint16_t cx, uint16_t dx) {
  RealMode::Registers registers;
  registers.ax = ax;
  registers.bx = bx;
  registers.cx = cx;
  registers.dx = dx;
  RealMode::Interrupt<0x10>(registers);
}

uint16_t DisplaySegment() { return RealMode::ReadFarByte(0x40, 0x49) == 7 ? 0xB000 : 0xB800; }

void PrepareDisplay() {
  // The mode comes first, since setting it clears the screen and resets the cursor.
  if (g_case.video_mode != kKeepMode) Video(g_case.video_mode, 0, 0, 0);
  const uint8_t mode = RealMode::ReadFarByte(0x40, 0x49);
  // Only the text modes take the 4000 bytes of characters and attributes; in a graphics mode they
  // would be pixels.
  if (mode <= 3 || mode == 7) RealMode::CopyToFar(g_case.screen, DisplaySegment(), 0, kScreenBytes);
  Video(0x0100, 0, static_cast<uint16_t>(g_case.cursor_start_line << 8 | g_case.cursor_end_line),
        0);
  Video(0x0200, 0, 0, static_cast<uint16_t>(g_case.cursor_row << 8 | g_case.cursor_column));
  Video(0x1001, static_cast<uint16_t>(g_case.border << 8), 0, 0);
}

uint8_t ReadBorder() {
  RealMode::Registers registers;
  registers.ax = 0x1008;
  RealMode::Interrupt<0x10>(registers);
  return static_cast<uint8_t>(registers.bx >> 8);
}

}  // namespace

// Also runs inside the key hook, for the snapshots. It leaves key_count to the caller.
void CaptureDisplay(Display& display) {
  display.video_mode = RealMode::ReadFarByte(0x40, 0x49);
  RealMode::Registers registers;
  registers.ax = 0x0300;
  RealMode::Interrupt<0x10>(registers);
  display.cursor_row = static_cast<uint8_t>(registers.dx >> 8);
  display.cursor_column = static_cast<uint8_t>(registers.dx);
  display.cursor_start_line = static_cast<uint8_t>(registers.cx >> 8);
  display.cursor_end_line = static_cast<uint8_t>(registers.cx);
  display.speaker_port = RealMode::InPort(0x61);
  RealMode::CopyFromFar(DisplaySegment(), 0, display.screen, kScreenBytes);
}

[[noreturn]] void Run() {
  ReadArguments();
  ReadCase();
  g_result.magic[0] = 'B';
  g_result.magic[1] = 'M';
  g_result.magic[2] = 'R';
  g_result.magic[3] = '1';
  ChangeToGameDirectory();

  // The order must match driver_vectors_at_exit and the bits of vectors_kept.
  constexpr uint8_t kWatched[] = {0x1B, 0x23, 0x24};
  FarPointer watched_before[3];
  for (unsigned i = 0; i < 3; ++i) watched_before[i] = GetVector(kWatched[i]);
  const FarPointer mouse_before = GetVector(0x33);
  const FarPointer keyboard_before = GetVector(0x16);
  const FarPointer dos_before = GetVector(0x21);

  PrepareDisplay();
  if (g_case.mouse_driver == 0) SetVector(0x33, FarPointer{0, 0});
  // Stored before the hooks go in, so that they are set by the time a call reaches a hook.
  driver_old_keyboard_vector = AsLong(keyboard_before);
  driver_old_dos_vector = AsLong(dos_before);
  const uint16_t segment = Segment();
  SetVector(0x16, FarPointer{RealMode::Offset(reinterpret_cast<const void*>(driver_keyboard_hook)),
                             segment});
  SetVector(0x21,
            FarPointer{RealMode::Offset(reinterpret_cast<const void*>(driver_dos_hook)), segment});

  ExecParameters parameters{0, FarPointer{RealMode::Offset(g_tail), segment},
                            FarPointer{0x5C, segment}, FarPointer{0x6C, segment}};
  // Switched right before the start and back right after the end, since Clocks, also called on
  // each key read, counts on mode 2.
  SetChannel0(kChannel0RateGenerator);
  g_start_clocks = Clocks();
  g_result.exec_error = driver_exec(g_program, &parameters);
  g_result.run_clocks = Clocks() - g_start_clocks;
  SetChannel0(kChannel0SquareWave);

  SetVector(0x21, dos_before);
  SetVector(0x16, keyboard_before);
  // INT 21h 4Dh tells how the last child ended, so it is asked only when one ran.
  if (g_result.exec_error == 0) {
    RealMode::Registers registers;
    registers.ax = 0x4D00;
    Dos(registers);
    g_result.exit_code = static_cast<uint8_t>(registers.ax);
    g_result.exit_kind = static_cast<uint8_t>(registers.ax >> 8);
  }
  for (unsigned i = 0; i < 3; ++i) {
    // Compares the vectors as they were at the program's exit call: DOS itself restores INT 23h
    // and 24h when a program ends, so reading them now would hide a change. All three kept gives
    // 7.
    if (driver_exit_seen != 0 && driver_vectors_at_exit[i] == AsLong(watched_before[i])) {
      g_result.vectors_kept = static_cast<uint8_t>(g_result.vectors_kept | 1u << i);
    }
    SetVector(kWatched[i], watched_before[i]);
  }
  SetVector(0x33, mouse_before);

  CaptureDisplay(g_result.final_display);
  g_result.border = ReadBorder();
  // Silences a tone left on by clearing bits 0 and 1, after the capture so that the result still
  // shows it.
  RealMode::OutPort(0x61, static_cast<uint8_t>(g_result.final_display.speaker_port & 0xFC));
  g_result.stdout_length = driver_stdout_length;
  for (uint16_t i = 0; i < driver_stdout_length; ++i)
    g_result.stdout_bytes[i] = driver_stdout_bytes[i];
  WriteResult();
  Exit(0);
}

}  // namespace Driver

extern "C" [[noreturn]] void dos_program_main() { Driver::Run(); }
