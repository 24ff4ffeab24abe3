// The DOS file and directory services, played by the Win32 file API with wide names, so that
// a game directory anywhere (a long path, a name in any script) is reached as it is.
//
// Error numbers are Win32's, which are DOS's for the common cases: 2 file not found, 3 path
// not found, 5 access denied, 6 invalid handle, 15 invalid drive, 32 sharing violation.
#include "platform/platform.h"
#include "platform/shared/command_line/open_record.h"
#include "platform/shared/file_copy/file_copy.h"
#include "platform/windows/wide_names.h"
#include "platform/windows/win32.h"
#include "platform/windows/windows_files.h"

namespace {

using Platform::FileHandle;

// Open files: FileHandle values are slot numbers from 1, since a HANDLE does not fit in them.
// Each keeps its full name, its identity (volume and file index), what it held as this
// program left it, the last-write time this program last saw, and whether this program wrote
// it, to tell when another program changed it.
constexpr int32_t kSlots = 8;
constexpr DWORD kFullNameCapacity = 32768;
HANDLE g_files[kSlots];
wchar_t g_full_names[kSlots][kFullNameCapacity];
DWORD g_volumes[kSlots];
uint64_t g_indexes[kSlots];
FileCopy::Copy g_copies[kSlots];
uint64_t g_last_write_seen[kSlots];
bool g_written[kSlots];

// The pieces in which a file is read for its copy and its check.
uint8_t g_piece[16384];

// The last stamp that a written file could not keep, for the line after the closing lines.
DWORD g_stamp_loss_error = 0;
wchar_t g_stamp_loss_name[kFullNameCapacity];

// FileStamp words: the last-write FILETIME (low, high, in 100 ns) and a mark that FileGetStamp
// filled it, so that the zero stamp of a failed read never turns a file's time into 1601.
constexpr uint32_t kStampTaken = 0x4D544D57;

// The one remembered directory: the longest current directory Windows keeps, and the mark's
// generation so that a stale mark is refused.
constexpr DWORD kDirectoryCapacity = 32768;
wchar_t g_remembered[kDirectoryCapacity];
uint32_t g_mark_generation = 0;

// DOS's attribute bits, which Win32 keeps in the same places.
constexpr DWORD kDosAttributes = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN |
                                 FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_DIRECTORY |
                                 FILE_ATTRIBUTE_ARCHIVE;

uint16_t LastError() {
  const DWORD error = GetLastError();
  return error == 0 ? static_cast<uint16_t>(ERROR_GEN_FAILURE) : static_cast<uint16_t>(error);
}

HANDLE Handle(FileHandle handle) {
  if (handle.value < 1 || handle.value > kSlots) return INVALID_HANDLE_VALUE;
  HANDLE file = g_files[handle.value - 1];
  return file == nullptr ? INVALID_HANDLE_VALUE : file;
}

// A data file is a disk file that may be written: a directory, a device or a pipe is none,
// and the read-only attribute refuses it whoever runs the program (an administrator too).
uint16_t CheckDataFile(DWORD attributes) {
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return ERROR_ACCESS_DENIED;
  if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) return ERROR_ACCESS_DENIED;
  return 0;
}

uint64_t Time(const FILETIME& time) {
  return static_cast<uint64_t>(time.dwHighDateTime) << 32 | time.dwLowDateTime;
}

// A file that was written and now cannot get its stamp back carries the time of the write.
void NoteStampLoss(FileHandle handle, DWORD error) {
  const int32_t slot = handle.value - 1;
  if (slot < 0 || slot >= kSlots || !g_written[slot]) return;
  g_stamp_loss_error = error;
  lstrcpynW(g_stamp_loss_name, g_full_names[slot], static_cast<int>(kFullNameCapacity));
}

uint64_t FileIndex(const BY_HANDLE_FILE_INFORMATION& information) {
  return static_cast<uint64_t>(information.nFileIndexHigh) << 32 | information.nFileIndexLow;
}

// The next piece of the file from `offset`, the position the program uses kept: `got` 0 at
// the end.
uint16_t ReadPiece(HANDLE file, int64_t offset, DWORD& got) {
  LARGE_INTEGER zero;
  zero.QuadPart = 0;
  LARGE_INTEGER position;
  if (!SetFilePointerEx(file, zero, &position, FILE_CURRENT)) return LastError();
  LARGE_INTEGER start;
  start.QuadPart = offset;
  got = 0;
  uint16_t error = 0;
  if (!SetFilePointerEx(file, start, nullptr, FILE_BEGIN) ||
      !ReadFile(file, g_piece, sizeof g_piece, &got, nullptr)) {
    error = LastError();
  }
  if (!SetFilePointerEx(file, position, nullptr, FILE_BEGIN) && error == 0) error = LastError();
  return error;
}

// Takes what the file holds now as what this program left it.
uint16_t TakeCopy(HANDLE file, FileCopy::Copy& copy) {
  FileCopy::Start(copy);
  for (;;) {
    DWORD got = 0;
    const uint16_t error = ReadPiece(file, copy.size, got);
    if (error != 0) return error;
    if (got == 0) return 0;
    FileCopy::Take(copy, g_piece, got);
  }
}

// 0 when the file holds what this program left in it, ERROR_FILE_INVALID when not.
uint16_t CompareWithCopy(HANDLE file, const FileCopy::Copy& copy) {
  FileCopy::Reading reading;
  FileCopy::StartReading(reading);
  for (;;) {
    DWORD got = 0;
    const uint16_t error = ReadPiece(file, reading.size, got);
    if (error != 0) return error;
    if (got == 0) break;
    FileCopy::Compare(copy, reading, g_piece, got);
  }
  return FileCopy::Same(copy, reading) ? 0 : ERROR_FILE_INVALID;
}

// What the name leads to now: ERROR_FILE_NOT_FOUND when nothing, ERROR_FILE_INVALID when
// another file. The entry is opened for its attributes alone, which no sharing mode refuses.
uint16_t CheckIdentity(int32_t slot) {
  HANDLE named = CreateFileW(g_full_names[slot], FILE_READ_ATTRIBUTES,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                             OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (named == INVALID_HANDLE_VALUE) return LastError();
  BY_HANDLE_FILE_INFORMATION information;
  const bool known = GetFileInformationByHandle(named, &information) != 0;
  const uint16_t error = known ? 0 : LastError();
  CloseHandle(named);
  if (error != 0) return error;
  if (information.dwVolumeSerialNumber != g_volumes[slot] ||
      FileIndex(information) != g_indexes[slot]) {
    return ERROR_FILE_INVALID;
  }
  return 0;
}

uint16_t Refuse(HANDLE file, uint16_t error) {
  CloseHandle(file);
  return error;
}

uint16_t OpenReadWrite(const uint8_t* path, uint8_t length, FileHandle& handle) {
  wchar_t name[WideNames::kNameCapacity];
  uint16_t error = WideNames::ToWide(path, length, name);
  if (error != 0) return error;
  const DWORD attributes = GetFileAttributesW(name);
  if (attributes == INVALID_FILE_ATTRIBUTES) return LastError();
  error = CheckDataFile(attributes);
  if (error != 0) return error;

  int32_t slot = 0;
  while (slot < kSlots && g_files[slot] != nullptr) ++slot;
  if (slot == kSlots) return ERROR_TOO_MANY_OPEN_FILES;
  // No sharing: a second bmedit (or the game) holding the file is refused, never waited for.
  HANDLE file = CreateFileW(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return LastError();
  // Checked again on what was opened, in case the entry changed in between.
  if (GetFileType(file) != FILE_TYPE_DISK) return Refuse(file, ERROR_ACCESS_DENIED);
  BY_HANDLE_FILE_INFORMATION information;
  if (!GetFileInformationByHandle(file, &information)) return Refuse(file, LastError());
  error = CheckDataFile(information.dwFileAttributes);
  if (error != 0) return Refuse(file, error);
  const DWORD full_length = GetFullPathNameW(name, kFullNameCapacity, g_full_names[slot], nullptr);
  if (full_length == 0 || full_length >= kFullNameCapacity) return Refuse(file, LastError());
  g_volumes[slot] = information.dwVolumeSerialNumber;
  g_indexes[slot] = FileIndex(information);
  g_last_write_seen[slot] = Time(information.ftLastWriteTime);
  g_written[slot] = false;
  error = TakeCopy(file, g_copies[slot]);
  if (error != 0) return Refuse(file, error);
  g_files[slot] = file;
  handle.value = slot + 1;
  return 0;
}

// The backup beside the file, the name the page gives it too, and the name it is written
// under until it is whole, so that an older backup is replaced only by a complete one.
constexpr wchar_t kBackupName[] = L"USERS.DAT.BAK";
constexpr wchar_t kBackupPartName[] = L"USERS.DAT.BAK.part";
wchar_t g_backup[kFullNameCapacity];
wchar_t g_backup_part[kFullNameCapacity];

// The backup's and its part's full names beside the file of `slot`; false when too long.
bool TakeBackupNames(int32_t slot) {
  const wchar_t* full = g_full_names[slot];
  DWORD folder = 0;
  for (DWORD i = 0; full[i] != L'\0'; ++i) {
    if (full[i] == L'\\' || full[i] == L'/') folder = i + 1;
  }
  const DWORD room = kFullNameCapacity - folder;
  if (sizeof kBackupPartName / sizeof kBackupPartName[0] > room) return false;
  lstrcpynW(g_backup, full, static_cast<int>(folder + 1));
  lstrcpynW(g_backup_part, full, static_cast<int>(folder + 1));
  lstrcpyW(g_backup + folder, kBackupName);
  lstrcpyW(g_backup_part + folder, kBackupPartName);
  return true;
}

// Copies every byte of `from` (its position kept) over `to` from its start; `to` then ends
// where `from` does.
uint16_t CopyBytes(HANDLE from, HANDLE to) {
  LARGE_INTEGER start;
  start.QuadPart = 0;
  if (!SetFilePointerEx(to, start, nullptr, FILE_BEGIN)) return LastError();
  int64_t offset = 0;
  for (;;) {
    DWORD got = 0;
    const uint16_t error = ReadPiece(from, offset, got);
    if (error != 0) return error;
    if (got == 0) break;
    DWORD put = 0;
    if (!WriteFile(to, g_piece, got, &put, nullptr)) return LastError();
    if (put != got) return ERROR_DISK_FULL;
    offset += got;
  }
  return SetEndOfFile(to) ? 0 : LastError();
}

// Gives `to` the last-write time of `from` (its last-access time kept) where the file system
// allows, and flushes it; the flush must succeed.
uint16_t StampAndFlush(HANDLE to, HANDLE from) {
  FILETIME written;
  FILETIME accessed;
  if (!FlushFileBuffers(to)) return LastError();
  if (GetFileTime(from, nullptr, nullptr, &written) &&
      GetFileTime(to, nullptr, &accessed, nullptr)) {
    SetFileTime(to, nullptr, &accessed, &written);
  }
  return FlushFileBuffers(to) ? 0 : LastError();
}

// What `file` holds now, with its last-write time, as a whole new file at the part's name.
uint16_t WritePart(HANDLE file) {
  HANDLE copy = CreateFileW(g_backup_part, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (copy == INVALID_HANDLE_VALUE) return LastError();
  uint16_t error = CopyBytes(file, copy);
  if (error == 0) error = StampAndFlush(copy, file);
  if (!CloseHandle(copy) && error == 0) error = LastError();
  if (error != 0) DeleteFileW(g_backup_part);
  return error;
}

// The part, whole and flushed, becomes the backup; the rename reaches the disk before it
// returns.
uint16_t PartBecomesBackup() {
  return MoveFileExW(g_backup_part, g_backup, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)
             ? 0
             : LastError();
}

uint16_t KeepBackup(FileHandle handle) {
  HANDLE file = Handle(handle);
  if (file == INVALID_HANDLE_VALUE) return ERROR_INVALID_HANDLE;
  if (!TakeBackupNames(handle.value - 1)) return ERROR_FILENAME_EXCED_RANGE;
  uint16_t error = WritePart(file);
  if (error == 0) error = PartBecomesBackup();
  if (error != 0) DeleteFileW(g_backup_part);
  return error;
}

}  // namespace

namespace Platform {

// The outcome is kept for the prompt at the end, which tells why the file was not opened.
uint16_t FileOpenReadWrite(const uint8_t* path, uint8_t length, FileHandle& handle) {
  const uint16_t error = OpenReadWrite(path, length, handle);
  OpenRecord::Note(path, length, error);
  return error;
}

// No sharing keeps other Windows programs out; a program of another kind (under Wine, any
// Linux one) may still remove, replace, resize or rewrite the file, which its name and its
// bytes show, whatever its times say (platform.h). Another program's doing is kept for the
// line after the run.
uint16_t FileCheckUnchanged(FileHandle handle) {
  HANDLE file = Handle(handle);
  if (file == INVALID_HANDLE_VALUE) return ERROR_INVALID_HANDLE;
  const int32_t slot = handle.value - 1;
  uint16_t error = CheckIdentity(slot);
  if (error == 0) error = CompareWithCopy(file, g_copies[slot]);
  if (error == ERROR_FILE_INVALID || error == ERROR_FILE_NOT_FOUND ||
      error == ERROR_PATH_NOT_FOUND) {
    OpenRecord::NoteChangedByOther();
  }
  return error;
}

// The line after the run says why no backup, and so no save, could be made.
uint16_t FileKeepBackup(FileHandle handle) {
  const uint16_t error = KeepBackup(handle);
  if (error != 0) OpenRecord::NoteBackupFailed(error);
  return error;
}

// The file as it is is kept whole as the part before a byte of it changes; the backup becomes
// the part's name only once the file holds what it held.
uint16_t FileRestoreBackup(FileHandle handle) {
  HANDLE file = Handle(handle);
  if (file == INVALID_HANDLE_VALUE) return ERROR_INVALID_HANDLE;
  const int32_t slot = handle.value - 1;
  if (!TakeBackupNames(slot)) return ERROR_FILENAME_EXCED_RANGE;
  HANDLE backup = CreateFileW(g_backup, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (backup == INVALID_HANDLE_VALUE) return LastError();
  uint16_t error = GetFileType(backup) == FILE_TYPE_DISK ? 0 : ERROR_FILE_NOT_FOUND;
  // Once a byte of the file changed, the part is all that holds what it held: it stays,
  // whatever fails after.
  if (error == 0) error = WritePart(file);
  if (error == 0) {
    g_written[slot] = true;
    error = CopyBytes(backup, file);
    if (error == 0) error = StampAndFlush(file, backup);
  }
  CloseHandle(backup);
  if (error == 0) error = PartBecomesBackup();
  // What the file holds now is this program's own.
  TakeCopy(file, g_copies[slot]);
  FILETIME written;
  if (GetFileTime(file, nullptr, nullptr, &written)) g_last_write_seen[slot] = Time(written);
  return error;
}

uint16_t FileSeek(FileHandle handle, int32_t offset, uint8_t method, int32_t& position) {
  constexpr DWORD kMethods[] = {FILE_BEGIN, FILE_CURRENT, FILE_END};
  if (method >= sizeof kMethods / sizeof kMethods[0]) return ERROR_INVALID_FUNCTION;
  LARGE_INTEGER distance;
  distance.QuadPart = offset;
  LARGE_INTEGER moved;
  if (!SetFilePointerEx(Handle(handle), distance, &moved, kMethods[method])) return LastError();
  if (moved.QuadPart > INT32_MAX) return ERROR_ARITHMETIC_OVERFLOW;
  position = static_cast<int32_t>(moved.QuadPart);
  return 0;
}

uint16_t FileRead(FileHandle handle, uint8_t* buffer, uint16_t count, uint16_t& done) {
  done = 0;
  while (done < count) {
    DWORD got = 0;
    if (!ReadFile(Handle(handle), buffer + done, count - done, &got, nullptr)) return LastError();
    if (got == 0) break;  // the end of the file
    done = static_cast<uint16_t>(done + got);
  }
  return 0;
}

uint16_t FileWrite(FileHandle handle, const uint8_t* buffer, uint16_t count, uint16_t& done) {
  done = 0;
  LARGE_INTEGER zero;
  zero.QuadPart = 0;
  LARGE_INTEGER offset;
  if (!SetFilePointerEx(Handle(handle), zero, &offset, FILE_CURRENT)) return LastError();
  while (done < count) {
    DWORD put = 0;
    if (!WriteFile(Handle(handle), buffer + done, count - done, &put, nullptr)) {
      const DWORD error = GetLastError();
      // A full disk is no failure of the service: DOS reports it as a short count.
      if (error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL) break;
      return LastError();
    }
    if (put == 0) break;
    done = static_cast<uint16_t>(done + put);
  }
  if (done > 0) {
    const int32_t slot = handle.value - 1;
    g_written[slot] = true;
    // Bytes past the copy that were overwritten: what the file holds there now is its own.
    if (FileCopy::Wrote(g_copies[slot], offset.QuadPart, buffer, done)) {
      TakeCopy(Handle(handle), g_copies[slot]);
    }
  }
  return 0;
}

uint16_t FileGetStamp(FileHandle handle, FileStamp& stamp) {
  FILETIME written;
  if (!GetFileTime(Handle(handle), nullptr, nullptr, &written)) return LastError();
  stamp.words[0] = written.dwLowDateTime;
  stamp.words[1] = written.dwHighDateTime;
  stamp.words[2] = 0;
  stamp.words[3] = kStampTaken;
  return 0;
}

// A stamp took when the file keeps it as closely as its file system keeps times: to the
// 100 ns, or rounded to FAT's two seconds at the coarsest. A lost one carries the time of the
// save's write instead.
bool StampTook(uint64_t kept, uint64_t wanted) {
  constexpr uint64_t kCoarsest = 20000000;  // 2 s in 100 ns
  return (kept > wanted ? kept - wanted : wanted - kept) < kCoarsest;
}

// The bytes written go to the disk first, so that no write left in the cache moves the time
// again after it is set; then the last-write time, to its 100 ns, with the last-access time
// as found (platform.h), and read back.
uint16_t FileSetStamp(FileHandle handle, const FileStamp& stamp) {
  if (stamp.words[3] != kStampTaken) {
    NoteStampLoss(handle, ERROR_INVALID_PARAMETER);
    return ERROR_INVALID_PARAMETER;
  }
  HANDLE file = Handle(handle);
  if (file == INVALID_HANDLE_VALUE) return ERROR_INVALID_HANDLE;
  const int32_t slot = handle.value - 1;
  FILETIME accessed;
  FILETIME written;
  if (!GetFileTime(file, nullptr, &accessed, &written)) {
    const uint16_t error = LastError();
    NoteStampLoss(handle, error);
    return error;
  }
  const uint64_t wanted = static_cast<uint64_t>(stamp.words[1]) << 32 | stamp.words[0];
  // A file this program never wrote carries its own time: one that another program set
  // meanwhile stays, and one already as asked needs nothing.
  if (!g_written[slot] && (Time(written) != g_last_write_seen[slot] || Time(written) == wanted)) {
    return 0;
  }
  FlushFileBuffers(file);
  written.dwLowDateTime = stamp.words[0];
  written.dwHighDateTime = stamp.words[1];
  if (!SetFileTime(file, nullptr, &accessed, &written)) {
    const uint16_t error = LastError();
    NoteStampLoss(handle, error);
    return error;
  }
  FILETIME kept;
  if (!GetFileTime(file, nullptr, nullptr, &kept) || !StampTook(Time(kept), wanted)) {
    NoteStampLoss(handle, ERROR_NOT_SUPPORTED);
    return ERROR_NOT_SUPPORTED;
  }
  g_last_write_seen[slot] = Time(kept);
  return 0;
}

// The bytes reach the disk before the file is let go; the close happens whether or not that
// worked, and a failed flush is the close's failure.
uint16_t FileClose(FileHandle handle) {
  HANDLE file = Handle(handle);
  if (file == INVALID_HANDLE_VALUE) return ERROR_INVALID_HANDLE;
  const uint16_t flush_error = FlushFileBuffers(file) ? 0 : LastError();
  const uint16_t close_error = CloseHandle(file) ? 0 : LastError();
  g_files[handle.value - 1] = nullptr;
  return flush_error != 0 ? flush_error : close_error;
}

// DirectoryMark words: the generation, and the error of a failed remember.
void RememberDirectory(DirectoryMark& mark) {
  ++g_mark_generation;
  const DWORD length = GetCurrentDirectoryW(kDirectoryCapacity, g_remembered);
  for (uint32_t& word : mark.words) word = 0;
  mark.words[0] = g_mark_generation;
  if (length == 0 || length >= kDirectoryCapacity) mark.words[1] = LastError();
}

uint16_t ReturnToDirectory(const DirectoryMark& mark) {
  if (mark.words[1] != 0) return static_cast<uint16_t>(mark.words[1]);
  if (mark.words[0] != g_mark_generation || g_mark_generation == 0) return ERROR_INVALID_HANDLE;
  if (!SetCurrentDirectoryW(g_remembered)) return LastError();
  return 0;
}

uint16_t ChangeDirectory(const uint8_t* text, uint8_t length) {
  if (length == 0) return 0;
  wchar_t name[WideNames::kNameCapacity];
  const uint16_t error = WideNames::ToWide(text, length, name);
  if (error != 0) return error;
  // "X:" first selects the drive; one that is not there is DOS's invalid drive.
  if (length >= 2 && text[1] == ':') {
    const wchar_t root[] = {name[0], L':', L'\\', L'\0'};
    if (GetDriveTypeW(root) == DRIVE_NO_ROOT_DIR) return ERROR_INVALID_DRIVE;
  }
  if (!SetCurrentDirectoryW(name)) return LastError();
  return 0;
}

uint16_t GetFileAttributes(const uint8_t* name, uint8_t length, uint16_t& attributes) {
  wchar_t wide[WideNames::kNameCapacity];
  const uint16_t error = WideNames::ToWide(name, length, wide);
  if (error != 0) return error;
  const DWORD found = GetFileAttributesW(wide);
  if (found == INVALID_FILE_ATTRIBUTES) return LastError();
  attributes = static_cast<uint16_t>(found & kDosAttributes);
  return 0;
}

}  // namespace Platform

namespace WindowsFiles {

DWORD TakeStampLoss(const wchar_t*& name) {
  const DWORD error = g_stamp_loss_error;
  name = g_stamp_loss_name;
  g_stamp_loss_error = 0;
  return error;
}

}  // namespace WindowsFiles
