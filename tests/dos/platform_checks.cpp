// PLATFORM.COM: the DOS platform's services called one by one in DOS, for what the whole-
// program cases do not reach (drive letters, refusals, the heap's end, the handlers).
//
// It runs in a directory that holds FILE.TXT ("0123456789"), a subdirectory SUB and an empty
// REPORT.TXT, with a second drive D: mounted. Each check writes one line "name value" to
// REPORT.TXT; dos_platform_test.cpp knows what each value must be.
#include "platform/dos/dos_process.h"
#include "platform/dos/real_mode.h"
#include "platform/platform.h"

namespace {

Platform::FileHandle g_report;

template <size_t N>
constexpr uint8_t Length(const char (&)[N]) {
  return static_cast<uint8_t>(N - 1);
}

const uint8_t* Bytes(const char* text) { return reinterpret_cast<const uint8_t*>(text); }

void Write(const char* text, uint16_t length) {
  uint16_t done = 0;
  Platform::FileWrite(g_report, Bytes(text), length, done);
}

void WriteText(const char* text) {
  uint16_t length = 0;
  while (text[length] != 0) ++length;
  Write(text, length);
}

// Digits come out lowest first and are written back to front: 42 is stored as 2, 4. The do loop
// gives 0 its one digit, and the ten digits of the largest 32-bit value fit in the 12 places.
void WriteNumber(uint32_t value) {
  char digits[12];
  int count = 0;
  do {
    digits[count++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  while (count > 0) Write(&digits[--count], 1);
}

void Line(const char* name, uint32_t value) {
  WriteText(name);
  WriteText(" ");
  WriteNumber(value);
  WriteText("\r\n");
}

void LineText(const char* name, const char* value) {
  WriteText(name);
  WriteText(" ");
  WriteText(value);
  WriteText("\r\n");
}

// The current drive and directory, as the platform remembers it.
void LineDirectory(const char* name) {
  Platform::DirectoryMark mark;
  Platform::RememberDirectory(mark);
  LineText(name, reinterpret_cast<const char*>(mark.words));
}

template <size_t N>
uint16_t Change(const char (&text)[N]) {
  return Platform::ChangeDirectory(Bytes(text), Length(text));
}

void CheckDisplay() {
  Line("video-mode", Platform::BiosVideoMode());
  Line("columns", Platform::BiosColumnCount());
  uint8_t mode = 0;
  uint8_t columns = 0;
  Platform::VideoReadMode(mode, columns);
  Line("read-mode", mode);
  Platform::VideoSetCursorPosition(12, 5);
  Platform::VideoSetCursorType(0x26, 7);
  uint8_t row = 0;
  uint8_t column = 0;
  uint8_t start = 0;
  uint8_t end = 0;
  Platform::VideoReadCursor(row, column, start, end);
  Line("cursor-row", row);
  Line("cursor-column", column);
  Line("cursor-start", start);
  Line("cursor-end", end);
  Platform::VideoSetCursorType(6, 7);

  static uint8_t image[Platform::kScreenBytes];
  static uint8_t back[Platform::kScreenBytes];
  // As 7 is odd, the pattern repeats only after 256 bytes, so data shifted by a smaller distance
  // does not match.
  for (uint16_t i = 0; i < Platform::kScreenBytes; ++i) image[i] = static_cast<uint8_t>(i * 7);
  Platform::WriteDisplayMemory(Platform::kColourSegment, image);
  Platform::ReadDisplayMemory(Platform::kColourSegment, back);
  uint16_t same = 0;
  for (uint16_t i = 0; i < Platform::kScreenBytes; ++i)
    same = static_cast<uint16_t>(same + (image[i] == back[i]));
  Line("display-bytes-read-back", same);
}

void CheckDirectories() {
  LineDirectory("start");
  Line("change-empty", Platform::ChangeDirectory(Bytes(""), 0));
  LineDirectory("after-empty");
  Platform::DirectoryMark start;
  Platform::RememberDirectory(start);

  Line("change-sub", Change("SUB"));
  LineDirectory("in-sub");
  Line("return", Platform::ReturnToDirectory(start));
  LineDirectory("returned");

  Line("change-missing", Change("NOSUCH"));
  Line("change-file", Change("FILE.TXT"));
  // The length of 5 covers the zero inside the text. DOS itself would stop at that zero and take
  // the path as SUB, so this line tells whether the platform passes such a name on.
  Line("change-with-zero", Platform::ChangeDirectory(Bytes("SUB\0X"), 5));
  Line("change-no-drive", Change("Q:"));
  Line("change-no-drive-path", Change("q:\\"));
  Line("change-no-letter", Change("1:SUB"));
  LineDirectory("after-refusals");

  Line("change-drive-lower-case", Change("c:"));
  LineDirectory("after-drive-alone");
  Line("change-drive-relative", Change("C:SUB"));
  LineDirectory("in-sub-by-drive");
  Line("change-root", Change("\\"));
  LineDirectory("at-root");
  Line("change-other-drive", Change("d:"));
  LineDirectory("on-other-drive");
  // If the steps above worked, C: stands at its root and D: is the current drive, so coming back
  // takes both a change of drive and a change of directory.
  Line("return-across-drives", Platform::ReturnToDirectory(start));
  LineDirectory("returned-across-drives");

  // Starts with each bit set, so an answer that was not stored shows as a value other than 0 in
  // the file's masked line.
  uint16_t attributes = 0xFFFF;
  Line("attributes-file", Platform::GetFileAttributes(Bytes("FILE.TXT"), 8, attributes));
  Line("attributes-file-value",
       attributes & (Platform::kAttributeDirectory | Platform::kAttributeVolumeLabel));
  Line("attributes-sub", Platform::GetFileAttributes(Bytes("SUB"), 3, attributes));
  Line("attributes-sub-value", attributes & Platform::kAttributeDirectory);
  Line("attributes-missing", Platform::GetFileAttributes(Bytes("NOFILE.TXT"), 10, attributes));
  Line("attributes-with-zero", Platform::GetFileAttributes(Bytes("FILE.TXT\0"), 9, attributes));
}

void CheckFiles() {
  Platform::FileHandle handle{-1};
  Line("open-missing", Platform::FileOpenReadWrite(Bytes("NOFILE.TXT"), 10, handle));
  Line("open-missing-path", Platform::FileOpenReadWrite(Bytes("NOSUCH\\X.TXT"), 12, handle));
  Line("open", Platform::FileOpenReadWrite(Bytes("FILE.TXT"), 8, handle));
  int32_t position = -1;
  // The third argument picks the origin as in INT 21h 42h: 0 the start, 1 the current position, 2
  // the end. FILE.TXT holds 10 bytes, so the end is at 10.
  Line("seek-end", Platform::FileSeek(handle, 0, 2, position));
  Line("size", static_cast<uint32_t>(position));
  Line("seek-start", Platform::FileSeek(handle, 3, 0, position));
  Line("position", static_cast<uint32_t>(position));
  uint8_t byte = 0;
  uint16_t done = 9;
  Line("read", Platform::FileRead(handle, &byte, 1, done));
  Line("read-count", done);
  Line("read-byte", byte);
  Line("seek-current", Platform::FileSeek(handle, 2, 1, position));
  Line("position-after-current", static_cast<uint32_t>(position));
  Platform::FileSeek(handle, 10, 0, position);
  Line("read-at-end", Platform::FileRead(handle, &byte, 1, done));
  Line("read-at-end-count", done);
  Platform::FileSeek(handle, 12, 0, position);
  const uint8_t letter = 'X';
  Line("write-past-end", Platform::FileWrite(handle, &letter, 1, done));
  Line("write-count", done);
  Platform::FileSeek(handle, 0, 2, position);
  Line("size-after-write", static_cast<uint32_t>(position));
  // DOS takes a write of no bytes as "cut the file here"; writing nothing must not.
  Platform::FileSeek(handle, 5, 0, position);
  done = 9;
  // At position 5, a request passed on to DOS would cut the file to 5 bytes; the size line below
  // tells that from the 13 bytes the write past the end made.
  Line("write-nothing", Platform::FileWrite(handle, &letter, 0, done));
  Line("write-nothing-count", done);
  Platform::FileSeek(handle, 0, 2, position);
  Line("size-after-writing-nothing", static_cast<uint32_t>(position));
  Platform::FileStamp stamp{};
  Line("get-stamp", Platform::FileGetStamp(handle, stamp));
  Line("stamp-has-a-date", (stamp.words[0] >> 16) != 0);
  Line("set-stamp", Platform::FileSetStamp(handle, stamp));
  Line("close", Platform::FileClose(handle));
  // The closed handle is used on purpose here and in the seek. No file is opened in between, so
  // its number can't belong to another file.
  Line("close-again", Platform::FileClose(handle));
  Line("seek-closed", Platform::FileSeek(handle, 0, 0, position));
}

void CheckHeap() {
  const uintptr_t heap_start = reinterpret_cast<uintptr_t>(bmedit_heap_start);
  // The address of bmedit_stack_reserve is itself the number of bytes kept for the stack; it is
  // not a place to read from.
  const uintptr_t heap_end = bmedit_memory_top - reinterpret_cast<uintptr_t>(bmedit_stack_reserve);
  uint32_t images = 0;
  uint32_t in_place = 0;
  uintptr_t expected = heap_start;
  while (uint8_t* image = Platform::AllocateScreenImage()) {
    const uintptr_t at = reinterpret_cast<uintptr_t>(image);
    // Counts an image only if it starts where the one before should have ended and lies wholly
    // inside the heap.
    in_place += at == expected && at + Platform::kScreenBytes <= heap_end;
    expected += Platform::kScreenBytes;
    if (++images > 100) break;
  }
  Line("images", images);
  Line("images-in-place", in_place);
  // Rounds down, as a remainder too small for an image is left over: with 4000-byte images, 30000
  // bytes of heap give 7.
  Line("images-fit-exactly", (heap_end - heap_start) / Platform::kScreenBytes);
  Line("after-the-last", Platform::AllocateScreenImage() == nullptr);
}

// Tells whether the handler both returns and leaves AX as it was. EBP is saved by hand because the
// compiler may use it for the frame and the clobber list does not name it.
uint8_t CallInterrupt23() {
  uint16_t ax = 0x1234;
  asm volatile("pushl %%ebp\n\tint $0x23\n\tpopl %%ebp" : "+a"(ax) : : "memory", "cc");
  return ax == 0x1234;
}

uint8_t CallInterrupt24() {
  uint16_t ax = 0x0000;
  // A critical error handler answers DOS in AL, so AL after the interrupt is the result; starting
  // from 0 makes a nonzero answer the handler's own.
  asm volatile("pushl %%ebp\n\tint $0x24\n\tpopl %%ebp" : "+a"(ax) : : "memory", "cc");
  return static_cast<uint8_t>(ax);
}

// As the BIOS keyboard handler calls it on Ctrl-Break: with DS=0040h.
void CallInterrupt1B() {
  // The handler runs with DS at the BIOS data, so one that used DS without loading its own segment
  // would miss the program's variables. DS is put back before the compiled code goes on.
  asm volatile(
      "pushw %%ds\n\tmovw $0x40, %%ax\n\tmovw %%ax, %%ds\n\tpushl %%ebp\n\tint $0x1B\n\t"
      "popl %%ebp\n\tpopw %%ds"
      :
      :
      : "eax", "memory", "cc");
}

void CheckBreakHandlers() {
  Line("break-before-arming", Platform::BreakKeyPending());
  Platform::ArmBreakKey();
  Line("control-c-returns", CallInterrupt23());
  Line("critical-error-answer", CallInterrupt24());
  Line("break-after-arming", Platform::BreakKeyPending());
  CallInterrupt1B();
  Line("break-after-ctrl-break", Platform::BreakKeyPending());
  // With the break key in and nothing queued, a read answers at once instead of waiting.
  Line("read-after-break", Platform::ReadKeyWord());
  DosProcess::RestoreVectors();
}

void CheckSpeaker() {
  constexpr uint16_t kSpeakerPort = 0x61;
  Platform::ToneOff();
  // Bits 0 and 1 of the port are the timer gate and the speaker data; both set reads as 3 and
  // means a tone is on.
  Line("speaker-off", RealMode::InPort(kSpeakerPort) & 3);
  // The timer's divisor for 18 Hz would be 1193182 / 18, about 66288, more than 16 bits hold; 400
  // Hz needs only about 2983.
  Platform::ToneOn(18);
  Line("speaker-at-18-hz", RealMode::InPort(kSpeakerPort) & 3);
  Platform::ToneOn(400);
  Line("speaker-at-400-hz", RealMode::InPort(kSpeakerPort) & 3);
  // Has no line of its own: a wait of zero that did not return would show as a report that breaks
  // off here.
  Platform::WaitMs(0);
  Platform::ToneOff();
  Line("speaker-after-off", RealMode::InPort(kSpeakerPort) & 3);
}

void CheckMouse() {
  uint16_t buttons = 0;
  Line("mouse-reset", Platform::MouseDriverReset(buttons));
  Line("mouse-has-buttons", buttons >= 2);
  Platform::MouseDriverShow();
  Platform::MouseDriverHide();
}

// The memory routines (runtime.cpp) and the far copies move words and an odd last byte, and
// memmove backwards where the blocks overlap with the destination above: every length from 0
// to 9 and a row's (160, 161), moved by -3 to +3 bytes, copied, filled and copied across
// segments, each against a byte-by-byte reference. Each line counts the wrong results.
constexpr uint16_t kMemoryLengths[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 160, 161};
// Large enough for the furthest destination, 237, and the longest block, 161, which end at 398.
constexpr uint16_t kMemoryBytes = 400;
uint8_t g_memory[kMemoryBytes];
uint8_t g_reference[kMemoryBytes];

void Pattern() {
  for (uint16_t i = 0; i < kMemoryBytes; ++i) {
    g_memory[i] = static_cast<uint8_t>(i * 7 + 1);
    g_reference[i] = g_memory[i];
  }
}

// The reference: `length` bytes from `from` to `to` through a copy of their own.
void ReferenceMove(uint16_t to, uint16_t from, uint16_t length) {
  // The separate copy makes the order of the bytes irrelevant when the blocks overlap, so a plain
  // loop gives the right answer to compare with.
  uint8_t kept[kMemoryBytes];
  for (uint16_t i = 0; i < length; ++i) kept[i] = g_reference[from + i];
  for (uint16_t i = 0; i < length; ++i) g_reference[to + i] = kept[i];
}

// Looks at both whole arrays, not just the block, so a byte written outside the destination counts
// as well. One operation adds at most 1.
uint32_t Differs() {
  for (uint16_t i = 0; i < kMemoryBytes; ++i) {
    if (g_memory[i] != g_reference[i]) return 1;
  }
  return 0;
}

uint16_t ProgramSegment() {
  uint16_t segment;
  asm("movw %%ds, %w0" : "=r"(segment));
  return segment;
}

void CheckMemoryRoutines() {
  uint32_t moves = 0, copies = 0, fills = 0, far_copies = 0;
  for (const uint16_t length : kMemoryLengths) {
    // With the source at 20, destinations 17 to 23 give the shifts from -3 to +3, the one of 0
    // included; the 12 lengths make 84 moves.
    for (uint16_t to = 17; to <= 23; ++to) {
      Pattern();
      __builtin_memmove(g_memory + to, g_memory + 20, length);
      ReferenceMove(to, 20, length);
      moves += Differs();
    }
    Pattern();
    // Source and destination must not overlap for memcpy: the longest block ends at 172, before
    // 203.
    __builtin_memcpy(g_memory + 203, g_memory + 11, length);
    ReferenceMove(203, 11, length);
    copies += Differs();
    Pattern();
    __builtin_memset(g_memory + 31, 0xA5, length);
    for (uint16_t i = 0; i < length; ++i) g_reference[31 + i] = 0xA5;
    fills += Differs();
    Pattern();
    RealMode::CopyFromFar(ProgramSegment(), RealMode::Offset(g_memory + 5), g_memory + 201, length);
    ReferenceMove(201, 5, length);
    far_copies += Differs();
    Pattern();
    RealMode::CopyToFar(g_memory + 3, ProgramSegment(), RealMode::Offset(g_memory + 237), length);
    ReferenceMove(237, 3, length);
    far_copies += Differs();
  }
  Line("memory-moves-wrong", moves);
  Line("memory-copies-wrong", copies);
  Line("memory-fills-wrong", fills);
  Line("far-copies-wrong", far_copies);
}

}  // namespace

extern "C" [[noreturn]] void dos_program_main() {
  if (Platform::FileOpenReadWrite(Bytes("REPORT.TXT"), 10, g_report) != 0) Platform::EndProgram(1);
  CheckDisplay();
  CheckDirectories();
  CheckFiles();
  CheckHeap();
  CheckBreakHandlers();
  CheckSpeaker();
  CheckMouse();
  CheckMemoryRoutines();
  // Written last, so a report without this line means the run stopped in one of the checks.
  LineText("end", "of-report");
  Platform::FileClose(g_report);
  Platform::EndProgram(0);
}
