// The DOS file and directory services, played by POSIX.
#include "platform/command_line/open_record.h"
#include "platform/platform.h"
#include "platform/posix/dos_files.h"

namespace Platform {

// Hands each DOS file or directory call to PosixDos and returns its error word unchanged, 0
// meaning success. Only the open does more: it also passes the name and the result to OpenRecord.
// A successful open fills the handle that the later calls take.
uint16_t FileOpenReadWrite(const uint8_t* path, uint8_t length, FileHandle& handle) {
  const uint16_t error = PosixDos::FileOpenReadWrite(path, length, handle);
  // Runs after the open because it needs the result; failed opens are noted too.
  OpenRecord::Note(path, length, error);
  return error;
}
uint16_t FileSeek(FileHandle handle, int32_t offset, uint8_t method, int32_t& position) {
  return PosixDos::FileSeek(handle, offset, method, position);
}
uint16_t FileRead(FileHandle handle, uint8_t* buffer, uint16_t count, uint16_t& done) {
  return PosixDos::FileRead(handle, buffer, count, done);
}
// A full disk still returns 0, so callers must compare done with count.
uint16_t FileWrite(FileHandle handle, const uint8_t* buffer, uint16_t count, uint16_t& done) {
  return PosixDos::FileWrite(handle, buffer, count, done);
}
uint16_t FileGetStamp(FileHandle handle, FileStamp& stamp) {
  return PosixDos::FileGetStamp(handle, stamp);
}
// Belongs after the last write, which would move the modification time again.
uint16_t FileSetStamp(FileHandle handle, const FileStamp& stamp) {
  return PosixDos::FileSetStamp(handle, stamp);
}
// The handle is gone even when an error comes back.
uint16_t FileClose(FileHandle handle) { return PosixDos::FileClose(handle); }
uint16_t FileCheckUnchanged(FileHandle handle) { return PosixDos::FileCheckUnchanged(handle); }
void RememberDirectory(DirectoryMark& mark) { PosixDos::RememberDirectory(mark); }
uint16_t ReturnToDirectory(const DirectoryMark& mark) { return PosixDos::ReturnToDirectory(mark); }
uint16_t ChangeDirectory(const uint8_t* text, uint8_t length) {
  return PosixDos::ChangeDirectory(text, length);
}
uint16_t GetFileAttributes(const uint8_t* name, uint8_t length, uint16_t& attributes) {
  return PosixDos::GetFileAttributes(name, length, attributes);
}

}  // namespace Platform
