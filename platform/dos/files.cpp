// DOS file services (INT 21h): open, position, read, write, date and time, close.
#include "platform/dos/asciiz.h"
#include "platform/dos/real_mode.h"
#include "platform/platform.h"

namespace {

constexpr uint8_t kOpenNameLimit = 79;  // the open takes at most this many characters
constexpr uint16_t kFileNotFound = 2;

// INT 21h; returns 0 on success, otherwise DOS's error number from AX.
uint16_t Dos(RealMode::Registers& registers) {
  return RealMode::Interrupt<0x21>(registers) ? registers.ax : 0;
}

uint16_t HandleOf(Platform::FileHandle handle) { return static_cast<uint16_t>(handle.value); }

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
  RealMode::Registers registers;
  registers.ax = 0x5700;
  registers.bx = HandleOf(handle);
  const uint16_t error = Dos(registers);
  if (error == 0) stamp.words[0] = uint32_t{registers.dx} << 16 | registers.cx;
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

uint16_t FileClose(FileHandle handle) {
  RealMode::Registers registers;
  registers.ax = 0x3E00;
  registers.bx = HandleOf(handle);
  return Dos(registers);
}

// DOS runs one program at a time: nothing else can remove, replace or resize the file while
// the program has it open.
uint16_t FileCheckUnchanged(FileHandle) { return 0; }

}  // namespace Platform
