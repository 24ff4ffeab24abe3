// DOS drive and directory services (INT 21h): current drive and directory, directory
// change, file attributes.
#include "platform/dos/asciiz.h"
#include "platform/dos/real_mode.h"
#include "platform/platform.h"

namespace {

constexpr uint8_t kDirectoryTextLimit = 127;  // the directory change takes at most this many
constexpr uint8_t kNameLimit = 255;
constexpr uint16_t kFileNotFound = 2;
constexpr uint16_t kPathNotFound = 3;
constexpr uint16_t kInvalidDrive = 15;
constexpr uint8_t kNoDrive = 0xFF;  // a drive letter that is no letter selects nothing

// The remembered directory as the bytes of its ASCIIZ text: "X:\" and what 47h returns.
constexpr uint16_t kMarkBytes = sizeof(Platform::DirectoryMark::words);
constexpr uint16_t kDirectoryQueryBytes = 64;  // 47h fills at most this many
static_assert(3 + kDirectoryQueryBytes <= kMarkBytes, "the mark holds drive, root and path");

uint16_t Dos(RealMode::Registers& registers) {
  return RealMode::Interrupt<0x21>(registers) ? registers.ax : 0;
}

uint8_t CurrentDrive() {
  RealMode::Registers registers;
  registers.ax = 0x1900;
  RealMode::Interrupt<0x21>(registers);
  return static_cast<uint8_t>(registers.ax);
}

// 0 for A or a, 1 for B or b, and so on.
uint8_t DriveNumber(uint8_t letter) {
  const uint8_t upper = letter >= 'a' && letter <= 'z' ? static_cast<uint8_t>(letter - 32) : letter;
  return upper >= 'A' && upper <= 'Z' ? static_cast<uint8_t>(upper - 'A') : kNoDrive;
}

// Function 0Eh; DOS reports no failure, so the current drive is asked afterwards.
bool SelectDrive(uint8_t drive) {
  if (drive == kNoDrive) return false;
  RealMode::Registers registers;
  registers.ax = 0x0E00;
  registers.dx = drive;
  RealMode::Interrupt<0x21>(registers);
  return CurrentDrive() == drive;
}

}  // namespace

namespace Platform {

void RememberDirectory(DirectoryMark& mark) {
  uint8_t* text = reinterpret_cast<uint8_t*>(mark.words);
  text[0] = static_cast<uint8_t>('A' + CurrentDrive());
  text[1] = ':';
  text[2] = '\\';
  RealMode::Registers registers;
  registers.ax = 0x4700;
  registers.dx = 0;  // the current drive
  registers.si = RealMode::Offset(text + 3);
  if (Dos(registers) != 0) text[3] = 0;
}

uint16_t ReturnToDirectory(const DirectoryMark& mark) {
  const uint8_t* text = reinterpret_cast<const uint8_t*>(mark.words);
  uint8_t length = 0;
  while (length < kMarkBytes - 1 && text[length] != 0) ++length;
  return ChangeDirectory(text, length);
}

uint16_t ChangeDirectory(const uint8_t* text, uint8_t length) {
  if (length == 0) return 0;
  if (length >= 2 && text[1] == ':') {
    if (!SelectDrive(DriveNumber(text[0]))) return kInvalidDrive;
    if (length == 2) return 0;
  }
  char directory[Asciiz::kBufferSize];
  if (!Asciiz::Copy(text, length, kDirectoryTextLimit, directory)) return kPathNotFound;
  RealMode::Registers registers;
  registers.ax = 0x3B00;
  registers.dx = RealMode::Offset(directory);
  return Dos(registers);
}

uint16_t GetFileAttributes(const uint8_t* name, uint8_t length, uint16_t& attributes) {
  char copy[Asciiz::kBufferSize];
  if (!Asciiz::Copy(name, length, kNameLimit, copy)) return kFileNotFound;
  RealMode::Registers registers;
  registers.ax = 0x4300;
  registers.dx = RealMode::Offset(copy);
  const uint16_t error = Dos(registers);
  if (error == 0) attributes = registers.cx;
  return error;
}

}  // namespace Platform
