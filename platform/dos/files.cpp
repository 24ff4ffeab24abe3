// DOS file services (INT 21h): open, position, read, write, date and time, close, and the
// backup beside the file.
#include "platform/dos/asciiz.h"
#include "platform/dos/real_mode.h"
#include "platform/platform.h"

namespace {

constexpr uint8_t kOpenNameLimit = 79;  // the open takes at most this many characters
constexpr uint16_t kFileNotFound = 2;
// DOS's number for a disk that takes no more (an extended error of DOS 4 and later).
constexpr uint16_t kDiskFull = 39;

// The pieces in which the file is copied into its backup.
uint8_t g_piece[128];

// INT 21h; returns 0 on success, otherwise DOS's error number from AX.
uint16_t Dos(RealMode::Registers& registers) {
  return RealMode::Interrupt<0x21>(registers) ? registers.ax : 0;
}

uint16_t HandleOf(Platform::FileHandle handle) { return static_cast<uint16_t>(handle.value); }

// INT 21h with AX, BX, CX, DX and DI, what it returns in `g_answer`: one call for the close, the
// stamp's read and all the backup's services, which keeps BMEDIT.COM within its size.
RealMode::Registers g_answer;
// DI is left as it is: only the rename reads it.
[[gnu::noinline]] uint16_t Call(uint16_t ax, uint16_t bx, uint16_t cx, const void* dx) {
  g_answer.ax = ax;
  g_answer.bx = bx;
  g_answer.cx = cx;
  g_answer.dx = RealMode::Offset(dx);
  return Dos(g_answer);
}

// Functions 3Fh and 40h: `count` bytes between the file and `buffer`; `done` is how many moved.
uint16_t Transfer(uint16_t function, Platform::FileHandle handle, const uint8_t* buffer,
                  uint16_t count, uint16_t& done) {
  RealMode::Registers registers;
  registers.ax = function;
  registers.bx = HandleOf(handle);
  registers.cx = count;
  registers.dx = RealMode::Offset(buffer);
  const uint16_t error = Dos(registers);
  done = error == 0 ? registers.ax : 0;
  return error;
}

}  // namespace

namespace Platform {

uint16_t FileOpenReadWrite(const uint8_t* path, uint8_t length, FileHandle& handle) {
  char name[Asciiz::kBufferSize];
  if (!Asciiz::Copy(path, length, kOpenNameLimit, name)) return kFileNotFound;
  RealMode::Registers registers;
  registers.ax = 0x3D02;  // read and write, no sharing mode
  registers.dx = RealMode::Offset(name);
  const uint16_t error = Dos(registers);
  if (error == 0) handle.value = registers.ax;
  return error;
}

uint16_t FileSeek(FileHandle handle, int32_t offset, uint8_t method, int32_t& position) {
  const uint32_t distance = static_cast<uint32_t>(offset);
  RealMode::Registers registers;
  registers.ax = static_cast<uint16_t>(0x4200 | method);
  registers.bx = HandleOf(handle);
  registers.cx = static_cast<uint16_t>(distance >> 16);
  registers.dx = static_cast<uint16_t>(distance);
  const uint16_t error = Dos(registers);
  if (error == 0) {
    position = static_cast<int32_t>(uint32_t{registers.dx} << 16 | registers.ax);
  }
  return error;
}

uint16_t FileRead(FileHandle handle, uint8_t* buffer, uint16_t count, uint16_t& done) {
  return Transfer(0x3F00, handle, buffer, count, done);
}

uint16_t FileWrite(FileHandle handle, const uint8_t* buffer, uint16_t count, uint16_t& done) {
  // Function 40h with no bytes cuts the file at its position: writing nothing leaves it alone.
  if (count == 0) {
    done = 0;
    return 0;
  }
  return Transfer(0x4000, handle, buffer, count, done);
}

uint16_t FileGetStamp(FileHandle handle, FileStamp& stamp) {
  const uint16_t error = Call(0x5700, HandleOf(handle), 0, nullptr);
  if (error == 0) stamp.words[0] = uint32_t{g_answer.dx} << 16 | g_answer.cx;
  return error;
}

uint16_t FileSetStamp(FileHandle handle, const FileStamp& stamp) {
  RealMode::Registers registers;
  registers.ax = 0x5701;
  registers.bx = HandleOf(handle);
  registers.cx = static_cast<uint16_t>(stamp.words[0]);        // time word
  registers.dx = static_cast<uint16_t>(stamp.words[0] >> 16);  // date word
  return Dos(registers);
}

uint16_t FileClose(FileHandle handle) { return Call(0x3E00, HandleOf(handle), 0, nullptr); }

// DOS runs one program at a time: nothing else can remove, replace or resize the file while
// the program has it open.
uint16_t FileCheckUnchanged(FileHandle) { return 0; }

namespace {

// BMEDIT.COM opens one file, userdata\users.dat, always from the folder that holds userdata
// (the open returns there first), so its backup's names are fixed.
constexpr char kBackupName[] = "USERDATA\\USERS.BAK";
constexpr char kPartName[] = "USERDATA\\USERS.$$$";

}  // namespace

// USERDATA\USERS.BAK, written as USERS.$$$ and renamed once whole: an older backup goes only
// once a new one is on the disk (DOS's close writes a file's buffers and its entry). The
// stamp is the open file's, set on the copy just before its close, which keeps it.
uint16_t FileKeepBackup(FileHandle handle) {
  const uint16_t file = HandleOf(handle);
  // Create, or empty a part left by a run that was cut off.
  uint16_t error = Call(0x3C00, 0, 0, kPartName);
  if (error != 0) return error;
  const uint16_t copy = g_answer.ax;
  error = Call(0x4200, file, 0, nullptr);
  while (error == 0) {
    error = Call(0x3F00, file, sizeof g_piece, g_piece);
    const uint16_t got = g_answer.ax;
    if (error != 0 || got == 0) break;
    error = Call(0x4000, copy, got, g_piece);
    if (error == 0 && g_answer.ax != got) error = kDiskFull;
  }
  if (error == 0) error = Call(0x5700, file, 0, nullptr);
  if (error == 0) {
    // The time and date words as function 57h/00h left them in CX and DX.
    g_answer.ax = 0x5701;
    g_answer.bx = copy;
    error = Dos(g_answer);
  }
  const uint16_t close_error = Call(0x3E00, copy, 0, nullptr);
  if (error == 0) error = close_error;
  if (error == 0) {
    Call(0x4100, 0, 0, kBackupName);  // no older backup is no failure
    g_answer.di = RealMode::Offset(kBackupName);
    error = Call(0x5600, 0, 0, kPartName);
  }
  if (error != 0) Call(0x4100, 0, 0, kPartName);
  return error;
}

}  // namespace Platform
