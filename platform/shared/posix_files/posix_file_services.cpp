// The DOS file and directory services of the platform interface, played by POSIX, for every
// platform that has POSIX files: each call first passes the file seam.
#include <errno.h>

#include "platform/platform.h"
#include "platform/shared/command_line/open_record.h"
#include "platform/shared/posix_files/dos_files.h"
#include "platform/shared/posix_files/file_seam.h"

namespace Platform {

uint16_t FileOpenReadWrite(const uint8_t* path, uint8_t length, FileHandle& handle) {
  const FileSeam::Fault fault = FileSeam::Take(FileSeam::kServiceOpen);
  const uint16_t error =
      fault.hit ? fault.error : PosixDos::FileOpenReadWrite(path, length, handle);
  OpenRecord::Note(path, length, error);
  return error;
}

uint16_t FileSeek(FileHandle handle, int32_t offset, uint8_t method, int32_t& position) {
  const FileSeam::Fault fault = FileSeam::Take(FileSeam::kServiceSeek);
  if (fault.hit) return fault.error;
  return PosixDos::FileSeek(handle, offset, method, position);
}

uint16_t FileRead(FileHandle handle, uint8_t* buffer, uint16_t count, uint16_t& done) {
  const FileSeam::Fault fault = FileSeam::Take(FileSeam::kServiceRead);
  if (fault.hit) {
    done = 0;
    return fault.error;
  }
  return PosixDos::FileRead(handle, buffer, count, done);
}

uint16_t FileWrite(FileHandle handle, const uint8_t* buffer, uint16_t count, uint16_t& done) {
  const FileSeam::Fault fault = FileSeam::Take(FileSeam::kServiceWrite);
  if (fault.hit) {
    done = 0;
    return fault.error;
  }
  return PosixDos::FileWrite(handle, buffer, count, done);
}

uint16_t FileGetStamp(FileHandle handle, FileStamp& stamp) {
  const FileSeam::Fault fault = FileSeam::Take(FileSeam::kServiceGetStamp);
  if (fault.hit) return fault.error;
  return PosixDos::FileGetStamp(handle, stamp);
}

uint16_t FileSetStamp(FileHandle handle, const FileStamp& stamp) {
  const FileSeam::Fault fault = FileSeam::Take(FileSeam::kServiceSetStamp);
  if (fault.hit) return fault.error;
  return PosixDos::FileSetStamp(handle, stamp);
}

// A failed close still releases the file, as DOS does.
uint16_t FileClose(FileHandle handle) {
  const FileSeam::Fault fault = FileSeam::Take(FileSeam::kServiceClose);
  // The flush happens inside the close: a fault for it is armed before, and only the flushes
  // the close really did are reported.
  const FileSeam::Fault flush = FileSeam::Take(FileSeam::kServiceFlush);
  if (flush.hit) PosixDos::FailNextFlush(flush.error);
  const uint32_t flushes_before = PosixDos::FlushCount();
  // A failed close still releases the file, as DOS does.
  const uint16_t error = PosixDos::FileClose(handle);
  FileSeam::Flushed(PosixDos::FlushCount() - flushes_before);
  return fault.hit ? fault.error : error;
}

// The name gone, or another file or other bytes under it: another program's doing, which the
// line after the run explains. Any other error is the disk's, and keeps its own words.
uint16_t FileCheckUnchanged(FileHandle handle) {
  const FileSeam::Fault fault = FileSeam::Take(FileSeam::kServiceCheckUnchanged);
  const uint16_t error = fault.hit ? fault.error : PosixDos::FileCheckUnchanged(handle);
  if (error == ESTALE || error == ENOENT) OpenRecord::NoteChangedByOther();
  return error;
}

// The line after the run says why no backup, and so no save, could be made.
uint16_t FileKeepBackup(FileHandle handle) {
  const FileSeam::Fault fault = FileSeam::Take(FileSeam::kServiceKeepBackup);
  const uint16_t error = fault.hit ? fault.error : PosixDos::FileKeepBackup(handle);
  if (error != 0) OpenRecord::NoteBackupFailed(error);
  return error;
}

uint16_t FileRestoreBackup(FileHandle handle) {
  const FileSeam::Fault fault = FileSeam::Take(FileSeam::kServiceRestoreBackup);
  if (fault.hit) return fault.error;
  return PosixDos::FileRestoreBackup(handle);
}

void RememberDirectory(DirectoryMark& mark) { PosixDos::RememberDirectory(mark); }

uint16_t ReturnToDirectory(const DirectoryMark& mark) {
  const FileSeam::Fault fault = FileSeam::Take(FileSeam::kServiceReturnToDirectory);
  if (fault.hit) return fault.error;
  return PosixDos::ReturnToDirectory(mark);
}

uint16_t ChangeDirectory(const uint8_t* text, uint8_t length) {
  const FileSeam::Fault fault = FileSeam::Take(FileSeam::kServiceChangeDirectory);
  if (fault.hit) return fault.error;
  return PosixDos::ChangeDirectory(text, length);
}

uint16_t GetFileAttributes(const uint8_t* name, uint8_t length, uint16_t& attributes) {
  const FileSeam::Fault fault = FileSeam::Take(FileSeam::kServiceGetAttributes);
  if (fault.hit) return fault.error;
  return PosixDos::GetFileAttributes(name, length, attributes);
}

}  // namespace Platform
