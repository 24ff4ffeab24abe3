#include "datafile/data_file.h"

#include "datafile/fatal_io.h"
#include "datafile/path_util.h"
#include "platform/platform.h"

namespace DataFile {
namespace {

// The call sites that can stop the program; each prints its own location.
enum Site : uint16_t {
  kSiteSizeTakePosition = 0x0011,
  kSiteSizeMoveToEnd = 0x0012,
  kSiteSizeMoveBack = 0x0013,
  kSiteReadNotOpen = 0x0021,
  kSiteReadSeek = 0x0022,
  kSiteRead = 0x0023,
  kSiteWriteNotOpen = 0x0031,
  kSiteWriteSeek = 0x0032,
  kSiteWrite = 0x0033,
};

constexpr uint8_t kFromStart = 0;
constexpr uint8_t kFromCurrent = 1;
constexpr uint8_t kFromEnd = 2;

// The data file: closed at start, open after Ok (and WrongSize), closed by CloseDataFile.
bool g_open = false;
Platform::FileHandle g_handle;
// The file's stamp as found at the open; all zero when it could not be read.
Platform::FileStamp g_saved_stamp;

[[noreturn]] void Stop(uint16_t error_number, Site site) {
  FatalIoStop(error_number, CodeLocation{CodeModule::kDataFile, site});
}

void StopOnError(uint16_t error_number, Site site) {
  if (error_number != 0) Stop(error_number, site);
}

// The size in bytes, the position left where it was (DOS function 42h: methods 1, 2, 0).
int32_t FileSize() {
  int32_t position = 0;
  int32_t size = 0;
  int32_t unused = 0;
  StopOnError(Platform::FileSeek(g_handle, 0, kFromCurrent, position), kSiteSizeTakePosition);
  StopOnError(Platform::FileSeek(g_handle, 0, kFromEnd, size), kSiteSizeMoveToEnd);
  StopOnError(Platform::FileSeek(g_handle, position, kFromStart, unused), kSiteSizeMoveBack);
  return size;
}

void MoveTo(int32_t offset, Site site) {
  int32_t position = 0;
  StopOnError(Platform::FileSeek(g_handle, offset, kFromStart, position), site);
}

}  // namespace

void FatalIoStop(uint16_t error_number, CodeLocation where) {
  StopWithRuntimeError(error_number, where);
}

OpenResult OpenDataFile(ShortText path, int32_t expected_size) {
  // A second open while one file is open would lose the first; it is refused instead.
  if (g_open) return kCannotOpen;
  if (PathUtil::LocateFile(path) == 0) return kNotFound;
  Platform::FileHandle handle{};
  if (Platform::FileOpenReadWrite(path.chars, path.length, handle) != 0) return kCannotOpen;
  g_handle = handle;
  g_open = true;
  // A stamp of an earlier open must not end up on this file.
  g_saved_stamp = Platform::FileStamp{};
  if (expected_size != 0 && FileSize() != expected_size) return kWrongSize;
  if (Platform::FileGetStamp(g_handle, g_saved_stamp) != 0) g_saved_stamp = Platform::FileStamp{};
  return kOk;
}

uint8_t ReadByteAt(int32_t offset) {
  if (!g_open) Stop(kErrorFileNotOpen, kSiteReadNotOpen);
  MoveTo(offset, kSiteReadSeek);
  uint8_t value = 0;
  uint16_t done = 0;
  StopOnError(Platform::FileRead(g_handle, &value, 1, done), kSiteRead);
  if (done == 0) Stop(kErrorReadPastEnd, kSiteRead);
  return value;
}

void WriteByteAt(int32_t offset, uint8_t value) {
  if (!g_open) Stop(kErrorFileNotOpen, kSiteWriteNotOpen);
  MoveTo(offset, kSiteWriteSeek);
  uint16_t done = 0;
  StopOnError(Platform::FileWrite(g_handle, &value, 1, done), kSiteWrite);
  if (done == 0) Stop(kErrorDiskFull, kSiteWrite);
}

uint8_t CheckDataFile() {
  if (!g_open) return 1;
  return Platform::FileCheckUnchanged(g_handle) == 0 ? 0 : 1;
}

uint8_t CloseDataFile() {
  // Nothing open is nothing closed.
  if (!g_open) return 1;
  // Set on the open file after the last write, so that nothing changes it before the close.
  // A failure is not reported: the file then keeps the time of its last change. On a file
  // that was not written, the platform leaves a stamp that another program set meanwhile.
  Platform::FileSetStamp(g_handle, g_saved_stamp);
  g_open = false;
  return Platform::FileClose(g_handle) == 0 ? 0 : 1;
}

void ResetDataFile() {
  g_open = false;
  g_handle = Platform::FileHandle{};
  g_saved_stamp = Platform::FileStamp{};
}

}  // namespace DataFile
