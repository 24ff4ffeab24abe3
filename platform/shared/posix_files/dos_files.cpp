#include "platform/shared/posix_files/dos_files.h"

#include <errno.h>
#include <fcntl.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/shared/file_copy/file_copy.h"
#include "platform/shared/posix_files/dos_names.h"

namespace PosixDos {
namespace {

using Platform::DirectoryMark;
using Platform::FileHandle;
using Platform::FileStamp;

constexpr mode_t kAnyWriteBit = S_IWUSR | S_IWGRP | S_IWOTH;

// FileStamp words: seconds (low, high), nanoseconds, and a mark that FileGetStamp filled it.
// A stamp without the mark (the zero stamp a caller holds when it could not read one) is
// refused by FileSetStamp, so that it never turns a file's time into 1970.
constexpr uint32_t kStampTaken = 0x4D544D53;

// DirectoryMark words: the descriptor, the mark's generation, the error of a failed remember.
// One mark is live at a time: remembering again releases the previous descriptor, so that a
// mark that is never returned to (a failed change of directory) does not keep it open.
int g_mark_descriptor = -1;
uint32_t g_mark_generation = 0;

// What an open file was when this program last touched it (the open, its own writes and
// stamp): where its name led and what it held, so that another program's change of its data
// shows however its times moved, and a change of metadata alone does not. The modification
// time is kept only to leave a stamp that another program set on a file this one never wrote.
struct OpenFile {
  bool used;
  bool written;  // a byte was stored through it
  int descriptor;
  dev_t device;
  ino_t inode;
  timespec modified;
  char path[kResolvedCapacity];
  FileCopy::Copy copy;
};
OpenFile g_open_files[kOpenFileCapacity];

// The pieces in which a file is read for its copy and its check.
uint8_t g_piece[16384];

// The last stamp that a written file could not keep, for the line after the closing lines.
uint16_t g_stamp_loss_error = 0;
char g_stamp_loss_path[kResolvedCapacity];

OpenFile* FindOpenFile(int descriptor) {
  for (OpenFile& file : g_open_files) {
    if (file.used && file.descriptor == descriptor) return &file;
  }
  return nullptr;
}

OpenFile* FreeOpenFile() {
  for (OpenFile& file : g_open_files) {
    if (!file.used) return &file;
  }
  return nullptr;
}

// The directory flags that allow fchdir with the fewest permissions needed.
#if defined(O_PATH)
constexpr int kDirectoryOpenFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;
#elif defined(O_SEARCH)
constexpr int kDirectoryOpenFlags = O_SEARCH | O_DIRECTORY | O_CLOEXEC;
#else
constexpr int kDirectoryOpenFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
#endif

timespec ModificationTime(const struct stat& status) {
#if defined(__APPLE__)
  return status.st_mtimespec;
#else
  return status.st_mtim;
#endif
}

timespec AccessTime(const struct stat& status) {
#if defined(__APPLE__)
  return status.st_atimespec;
#else
  return status.st_atim;
#endif
}

bool SameTime(const timespec& a, const timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// A stamp took when the file keeps it as closely as its file system keeps times: to the
// nanosecond, or rounded to FAT's two seconds at the coarsest (a share, exFAT, FAT, ext4 with
// 1-second stamps). A lost one carries the time of the save's write instead.
bool StampTook(const timespec& kept, const timespec& wanted) {
  constexpr int64_t kCoarsestNs = 2000000000;
  const int64_t difference = (static_cast<int64_t>(kept.tv_sec) - wanted.tv_sec) * 1000000000 +
                             (kept.tv_nsec - wanted.tv_nsec);
  return difference > -kCoarsestNs && difference < kCoarsestNs;
}

uint16_t ErrorNumber() { return static_cast<uint16_t>(errno); }

// After this program's own change of the file, the modification time it left.
void NoteOwnTime(OpenFile& file) {
  struct stat status;
  if (fstat(file.descriptor, &status) == 0) file.modified = ModificationTime(status);
}

// The next piece of the file from `offset`, without moving the position the program uses:
// 0 at the end, -1 (errno set) when the file cannot be read.
ssize_t ReadPiece(int descriptor, int64_t offset) {
  ssize_t got;
  do {
    got = pread(descriptor, g_piece, sizeof g_piece, static_cast<off_t>(offset));
  } while (got < 0 && errno == EINTR);
  return got;
}

// Takes what the file holds now as what this program left it.
uint16_t TakeCopy(OpenFile& file) {
  FileCopy::Start(file.copy);
  for (;;) {
    const ssize_t got = ReadPiece(file.descriptor, file.copy.size);
    if (got < 0) return ErrorNumber();
    if (got == 0) return 0;
    FileCopy::Take(file.copy, g_piece, static_cast<uint32_t>(got));
  }
}

// 0 when the file holds what this program left in it, ESTALE when not.
uint16_t CompareWithCopy(const OpenFile& file) {
  FileCopy::Reading reading;
  FileCopy::StartReading(reading);
  for (;;) {
    const ssize_t got = ReadPiece(file.descriptor, reading.size);
    if (got < 0) return ErrorNumber();
    if (got == 0) break;
    FileCopy::Compare(file.copy, reading, g_piece, static_cast<uint32_t>(got));
  }
  return FileCopy::Same(file.copy, reading) ? 0 : ESTALE;
}

// The file is "found" only as a regular file that carries a write bit for someone; a
// directory, FIFO, socket or device is no data file, and no write bit means read-only.
uint16_t CheckDataFile(const struct stat& status) {
  if (S_ISDIR(status.st_mode)) return EISDIR;
  if (!S_ISREG(status.st_mode)) return ENOENT;
  if ((status.st_mode & kAnyWriteBit) == 0) return EACCES;
  return 0;
}

// A file that was written and now cannot get its stamp back carries the time of the write:
// the user is told (a file only read keeps its time anyway).
void NoteStampLoss(int descriptor, uint16_t error) {
  const OpenFile* file = FindOpenFile(descriptor);
  if (file == nullptr || !file->written) return;
  g_stamp_loss_error = error;
  memcpy(g_stamp_loss_path, file->path, sizeof g_stamp_loss_path);
}

// The flushes done, and a refusal that a test has armed for the next one.
uint32_t g_flush_count = 0;
uint16_t g_flush_fault = 0;

// "Saved" means on the disk: macOS's fsync leaves the bytes in the drive's cache, which
// F_FULLFSYNC flushes too; where that is refused (a file system without it), fsync.
int FlushDrive(int descriptor) {
#if defined(F_FULLFSYNC)
  if (fcntl(descriptor, F_FULLFSYNC) == 0) return 0;
#endif
  return fsync(descriptor);
}

// fsync: 0, or the error with which the disk refused the file's data. An armed refusal
// stands in for the disk's answer after the flush itself.
uint16_t FlushToDisk(int descriptor) {
  int result;
  do {
    result = FlushDrive(descriptor);
  } while (result != 0 && errno == EINTR);
  const uint16_t error = result != 0 ? ErrorNumber() : 0;
  ++g_flush_count;
  const uint16_t refusal = g_flush_fault;
  g_flush_fault = 0;
  return refusal != 0 ? refusal : error;
}

uint16_t Refuse(int descriptor, uint16_t error) {
  close(descriptor);
  return error;
}

// Two kinds of lock keep other programs out: flock's, and the record locks of fcntl and lockf.
#if defined(F_OFD_SETLK)
// Linux keeps the two kinds in lists apart, so the file takes a record lock as well: a write
// lock over the whole file, held by the open file description as flock's is (so a second open
// in this process is refused too). A program that locks with fcntl or lockf is refused by it,
// and refuses the editor.
uint16_t LockRecords(int descriptor) {
  struct flock whole {};
  whole.l_type = F_WRLCK;
  whole.l_whence = SEEK_SET;
  whole.l_start = 0;
  whole.l_len = 0;  // to the end, however far the file grows
  int result = fcntl(descriptor, F_OFD_SETLK, &whole);
  // A kernel older than its headers has no such locks: the process's own record lock then.
  if (result != 0 && errno == EINVAL) result = fcntl(descriptor, F_SETLK, &whole);
  if (result == 0) return 0;
  // The held lock is reported as EACCES by some systems and EAGAIN by others.
  if (errno == EACCES || errno == EAGAIN) return EWOULDBLOCK;
  return ErrorNumber();
}
#else
// macOS and the BSDs keep flock's locks and record locks in one list per file, where a flock
// and a record lock conflict whoever holds them: the flock alone keeps out both kinds, and a
// record lock of the program's own would collide with it.
uint16_t LockRecords(int) { return 0; }
#endif

}  // namespace

uint16_t FileOpenReadWrite(const uint8_t* path, uint8_t length, FileHandle& handle) {
  char resolved[kResolvedCapacity];
  uint16_t error = ResolveName(path, length, resolved);
  if (error != 0) return error;
  // Checked before the open, so that a device or FIFO is never opened at all.
  struct stat status;
  if (stat(resolved, &status) != 0) return ErrorNumber();
  error = CheckDataFile(status);
  if (error != 0) return error;

  int descriptor;
  do {
    descriptor = open(resolved, O_RDWR | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  } while (descriptor < 0 && errno == EINTR);
  if (descriptor < 0) return ErrorNumber();
  // Checked again on what was opened, in case the entry changed in between.
  struct stat opened;
  if (fstat(descriptor, &opened) != 0) return Refuse(descriptor, ErrorNumber());
  error = CheckDataFile(opened);
  if (error != 0) return Refuse(descriptor, error);
  const int flags = fcntl(descriptor, F_GETFL);
  if (flags < 0 || fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    return Refuse(descriptor, ErrorNumber());
  }
  // Sharing: a file that another program holds is refused, never waited for.
  if (flock(descriptor, LOCK_EX | LOCK_NB) != 0) return Refuse(descriptor, ErrorNumber());
  error = LockRecords(descriptor);
  if (error != 0) return Refuse(descriptor, error);
  OpenFile* file = FreeOpenFile();
  if (file == nullptr) return Refuse(descriptor, EMFILE);
  file->written = false;
  file->descriptor = descriptor;
  file->device = opened.st_dev;
  file->inode = opened.st_ino;
  file->modified = ModificationTime(opened);
  memcpy(file->path, resolved, sizeof resolved);
  error = TakeCopy(*file);
  if (error != 0) return Refuse(descriptor, error);
  file->used = true;
  handle.value = descriptor;
  return 0;
}

uint16_t FileSeek(FileHandle handle, int32_t offset, uint8_t method, int32_t& position) {
  constexpr int kWhence[] = {SEEK_SET, SEEK_CUR, SEEK_END};
  if (method >= sizeof kWhence / sizeof kWhence[0]) return EINVAL;
  const off_t moved = lseek(handle.value, offset, kWhence[method]);
  if (moved < 0) return ErrorNumber();
  if (moved > INT32_MAX) return EOVERFLOW;
  position = static_cast<int32_t>(moved);
  return 0;
}

uint16_t FileRead(FileHandle handle, uint8_t* buffer, uint16_t count, uint16_t& done) {
  done = 0;
  while (done < count) {
    const ssize_t got = read(handle.value, buffer + done, count - done);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return ErrorNumber();
    if (got == 0) break;  // the end of the file
    done = static_cast<uint16_t>(done + got);
  }
  return 0;
}

uint16_t FileWrite(FileHandle handle, const uint8_t* buffer, uint16_t count, uint16_t& done) {
  done = 0;
  const off_t offset = lseek(handle.value, 0, SEEK_CUR);
  if (offset < 0) return ErrorNumber();
  while (done < count) {
    const ssize_t put = write(handle.value, buffer + done, count - done);
    if (put < 0 && errno == EINTR) continue;
    // A full disk is no failure of the service: DOS reports it as a short count.
    if (put < 0 && (errno == ENOSPC || errno == EDQUOT)) break;
    if (put < 0) return ErrorNumber();
    if (put == 0) break;
    done = static_cast<uint16_t>(done + put);
  }
  OpenFile* file = FindOpenFile(handle.value);
  if (done > 0 && file != nullptr) {
    file->written = true;
    NoteOwnTime(*file);
    // Bytes past the copy that were overwritten: what the file holds there now is its own.
    if (FileCopy::Wrote(file->copy, offset, buffer, done)) TakeCopy(*file);
  }
  return 0;
}

uint16_t FileGetStamp(FileHandle handle, FileStamp& stamp) {
  struct stat status;
  if (fstat(handle.value, &status) != 0) return ErrorNumber();
  const timespec time = ModificationTime(status);
  const uint64_t seconds = static_cast<uint64_t>(time.tv_sec);
  stamp.words[0] = static_cast<uint32_t>(seconds);
  stamp.words[1] = static_cast<uint32_t>(seconds >> 32);
  stamp.words[2] = static_cast<uint32_t>(time.tv_nsec);
  stamp.words[3] = kStampTaken;
  return 0;
}

uint16_t FileSetStamp(FileHandle handle, const FileStamp& stamp) {
  if (stamp.words[3] != kStampTaken) {
    NoteStampLoss(handle.value, EINVAL);
    return EINVAL;
  }
  OpenFile* file = FindOpenFile(handle.value);
  struct stat found;
  if (fstat(handle.value, &found) != 0) {
    const uint16_t error = ErrorNumber();
    NoteStampLoss(handle.value, error);
    return error;
  }
  timespec times[2];
  times[1].tv_sec =
      static_cast<time_t>(static_cast<uint64_t>(stamp.words[1]) << 32 | stamp.words[0]);
  times[1].tv_nsec = static_cast<long>(stamp.words[2]);
  // A file this program never wrote carries its own time: one that another program set
  // meanwhile stays, and one already as asked needs nothing.
  const timespec now = ModificationTime(found);
  if (file != nullptr && !file->written &&
      (!SameTime(now, file->modified) || SameTime(now, times[1]))) {
    return 0;
  }
  // Both times given: file systems that ignore a call leaving one out (FUSE's high-level
  // ones) answer success and change nothing. The access time stays as found.
  times[0] = AccessTime(found);
  if (futimens(handle.value, times) != 0) {
    const uint16_t error = ErrorNumber();
    NoteStampLoss(handle.value, error);
    return error;
  }
  // Read back: a success that changed nothing is a stamp lost all the same.
  struct stat kept;
  if (fstat(handle.value, &kept) != 0 || !StampTook(ModificationTime(kept), times[1])) {
    NoteStampLoss(handle.value, ENOTSUP);
    return ENOTSUP;
  }
  if (file != nullptr) file->modified = ModificationTime(kept);
  return 0;
}

uint16_t FileClose(FileHandle handle) {
  // The bytes and the stamp set just before reach the disk before the file is let go; the
  // close happens (and releases the lock) whether or not that worked.
  const uint16_t flush_error = FlushToDisk(handle.value);
  OpenFile* file = FindOpenFile(handle.value);
  if (file != nullptr) file->used = false;
  // No retry on EINTR: the descriptor is gone either way.
  const uint16_t close_error = close(handle.value) != 0 ? ErrorNumber() : 0;
  return flush_error != 0 ? flush_error : close_error;
}

uint16_t FileCheckUnchanged(FileHandle handle) {
  const OpenFile* file = FindOpenFile(handle.value);
  if (file == nullptr) return EBADF;
  struct stat named;
  if (stat(file->path, &named) != 0) return ErrorNumber();
  if (named.st_dev != file->device || named.st_ino != file->inode) return ESTALE;
  return CompareWithCopy(*file);
}

namespace {

// The backup beside the file, the name the page gives it too, and the name it is written
// under until it is whole, so that an older backup is replaced only by a complete one.
constexpr char kBackupName[] = "USERS.DAT.BAK";
constexpr char kBackupPartName[] = "USERS.DAT.BAK.part";

// `name` in the folder of `file`'s path; false when it does not fit.
bool Beside(const OpenFile& file, const char* name, char (&path)[kResolvedCapacity]) {
  const char* slash = strrchr(file.path, '/');
  const size_t folder = slash == nullptr ? 0 : static_cast<size_t>(slash - file.path) + 1;
  const size_t length = strlen(name);
  if (folder + length >= sizeof path) return false;
  memcpy(path, file.path, folder);
  memcpy(path + folder, name, length + 1);
  return true;
}

// Writes all of `count` bytes at `offset`; ENOSPC for a disk that takes no more.
uint16_t WriteAllAt(int descriptor, const uint8_t* bytes, size_t count, int64_t offset) {
  while (count > 0) {
    const ssize_t put = pwrite(descriptor, bytes, count, static_cast<off_t>(offset));
    if (put < 0 && errno == EINTR) continue;
    if (put < 0) return ErrorNumber();
    if (put == 0) return ENOSPC;
    bytes += put;
    count -= static_cast<size_t>(put);
    offset += put;
  }
  return 0;
}

// Copies every byte of `from` into `to` from its start; `to` ends where `from` does.
uint16_t CopyBytes(int from, int to) {
  int64_t offset = 0;
  for (;;) {
    const ssize_t got = ReadPiece(from, offset);
    if (got < 0) return ErrorNumber();
    if (got == 0) break;
    const uint16_t error = WriteAllAt(to, g_piece, static_cast<size_t>(got), offset);
    if (error != 0) return error;
    offset += got;
  }
  return ftruncate(to, static_cast<off_t>(offset)) == 0 ? 0 : ErrorNumber();
}

// Gives `descriptor` the modification time of `status`, both times given (for FUSE), and
// flushes it to the disk. The time is kept where the file system allows (a file the user may
// write but does not own keeps the time of the write); the flush must succeed.
uint16_t StampAndFlush(int descriptor, const struct stat& status) {
  struct stat own;
  if (fstat(descriptor, &own) == 0) {
    const timespec times[2] = {AccessTime(own), ModificationTime(status)};
    futimens(descriptor, times);
  }
  return FlushToDisk(descriptor);
}

// The folder's entries reach the disk too, so that a rename survives a power cut. File
// systems that cannot flush a folder (some FUSE ones) keep their entries their own way.
void FlushFolder(const char (&path)[kResolvedCapacity]) {
  char folder[kResolvedCapacity] = ".";
  const char* slash = strrchr(path, '/');
  if (slash != nullptr) {
    const size_t length = static_cast<size_t>(slash - path) + 1;
    memcpy(folder, path, length);
    folder[length] = '\0';
  }
  const int descriptor = open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (descriptor < 0) return;
  FlushDrive(descriptor);
  close(descriptor);
}

// What `file` holds now, with its date and time, as a whole new file at `part`, flushed.
uint16_t WritePart(const OpenFile& file, const char* part) {
  struct stat status;
  if (fstat(file.descriptor, &status) != 0) return ErrorNumber();
  // A part left by a run that was cut off is only a part.
  if (unlink(part) != 0 && errno != ENOENT) return ErrorNumber();
  int descriptor;
  do {
    descriptor = open(part, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW,
                      status.st_mode & (S_IRWXU | S_IRWXG | S_IRWXO));
  } while (descriptor < 0 && errno == EINTR);
  if (descriptor < 0) return ErrorNumber();
  uint16_t error = CopyBytes(file.descriptor, descriptor);
  if (error == 0) error = StampAndFlush(descriptor, status);
  if (close(descriptor) != 0 && error == 0) error = ErrorNumber();
  if (error != 0) unlink(part);
  return error;
}

// The backup's name beside the file, and the name it is written under until it is whole.
struct BackupNames {
  char backup[kResolvedCapacity];
  char part[kResolvedCapacity];
};

// False when a name does not fit.
bool NamesBeside(const OpenFile& file, BackupNames& names) {
  return Beside(file, kBackupName, names.backup) && Beside(file, kBackupPartName, names.part);
}

// The whole part takes the backup's name, over an older backup, and the folder's entries
// reach the disk.
uint16_t PartBecomesBackup(const BackupNames& names) {
  if (rename(names.part, names.backup) != 0) return ErrorNumber();
  FlushFolder(names.backup);
  return 0;
}

}  // namespace

uint16_t FileKeepBackup(FileHandle handle) {
  const OpenFile* file = FindOpenFile(handle.value);
  if (file == nullptr) return EBADF;
  BackupNames names;
  if (!NamesBeside(*file, names)) return ENAMETOOLONG;
  uint16_t error = WritePart(*file, names.part);
  if (error == 0) error = PartBecomesBackup(names);
  if (error != 0) unlink(names.part);
  return error;
}

uint16_t FileRestoreBackup(FileHandle handle) {
  OpenFile* file = FindOpenFile(handle.value);
  if (file == nullptr) return EBADF;
  BackupNames names;
  if (!NamesBeside(*file, names)) return ENAMETOOLONG;
  int source;
  do {
    source = open(names.backup, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  } while (source < 0 && errno == EINTR);
  if (source < 0) return ErrorNumber();
  struct stat kept;
  uint16_t error = fstat(source, &kept) != 0 ? ErrorNumber() : 0;
  if (error == 0 && !S_ISREG(kept.st_mode)) error = ENOENT;
  // The file as it is now is kept whole as the part before a byte of it changes, and the
  // part becomes the backup only once the file holds the backup's bytes. Once a byte of the
  // file changed, the part is all that holds what it held: it stays, whatever fails after.
  if (error == 0) error = WritePart(*file, names.part);
  if (error == 0) {
    error = CopyBytes(source, file->descriptor);
    file->written = true;
    if (error == 0) error = StampAndFlush(file->descriptor, kept);
  }
  close(source);
  if (error == 0) error = PartBecomesBackup(names);
  // What the file holds now is this program's own.
  TakeCopy(*file);
  NoteOwnTime(*file);
  return error;
}

uint16_t TakeStampLoss(char (&path)[kResolvedCapacity]) {
  const uint16_t error = g_stamp_loss_error;
  if (error != 0) memcpy(path, g_stamp_loss_path, sizeof path);
  g_stamp_loss_error = 0;
  return error;
}

void FailNextFlush(uint16_t error) { g_flush_fault = error; }

uint32_t FlushCount() { return g_flush_count; }

void CloseEveryFile() {
  for (OpenFile& file : g_open_files) {
    if (!file.used) continue;
    close(file.descriptor);
    file.used = false;
  }
}

void RememberDirectory(DirectoryMark& mark) {
  if (g_mark_descriptor >= 0) close(g_mark_descriptor);
  ++g_mark_generation;
  g_mark_descriptor = open(".", kDirectoryOpenFlags);
  memset(&mark, 0, sizeof mark);
  mark.words[0] = static_cast<uint32_t>(g_mark_descriptor);
  mark.words[1] = g_mark_generation;
  mark.words[2] = g_mark_descriptor < 0 ? ErrorNumber() : 0;
}

uint16_t ReturnToDirectory(const DirectoryMark& mark) {
  if (mark.words[2] != 0) return static_cast<uint16_t>(mark.words[2]);
  const bool live = g_mark_descriptor >= 0 && mark.words[1] == g_mark_generation &&
                    mark.words[0] == static_cast<uint32_t>(g_mark_descriptor);
  if (!live) return EBADF;
  if (fchdir(g_mark_descriptor) != 0) return ErrorNumber();
  return 0;
}

uint16_t ChangeDirectory(const uint8_t* text, uint8_t length) {
  if (length == 0) return 0;
  char resolved[kResolvedCapacity];
  const uint16_t error = ResolveName(text, length, resolved);
  if (error != 0) return error;
  if (chdir(resolved) != 0) return ErrorNumber();
  return 0;
}

uint16_t GetFileAttributes(const uint8_t* name, uint8_t length, uint16_t& attributes) {
  char resolved[kResolvedCapacity];
  const uint16_t error = ResolveName(name, length, resolved);
  if (error != 0) return error;
  struct stat status;
  if (stat(resolved, &status) != 0) return ErrorNumber();
  constexpr uint16_t kAttributeReadOnly = 0x01;
  constexpr uint16_t kAttributeArchive = 0x20;
  if (S_ISDIR(status.st_mode)) {
    attributes = Platform::kAttributeDirectory;
  } else if (S_ISREG(status.st_mode)) {
    attributes = kAttributeArchive;
    if ((status.st_mode & kAnyWriteBit) == 0) attributes |= kAttributeReadOnly;
  } else {
    return ENOENT;  // a FIFO, socket or device is neither file nor directory
  }
  return 0;
}

}  // namespace PosixDos
