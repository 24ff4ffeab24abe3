// DOS file and directory services played by POSIX, for the terminal program and the
// simulated PC. Same contracts as the file group of platform/platform.h:
// 0 on success, otherwise errno (or 100/101 style numbers where DOS has no errno).
//
// What a game directory that came from a DOS disk expects: the backslash separates; each
// path component matches case-insensitively when the exact spelling is absent; only regular
// files count as files; a file with no write bit is read-only; an open file is locked
// against a second opener, by flock and, where the system keeps record locks apart from
// flock's (Linux), by a record lock over the whole file too, so that programs which lock
// either way keep the editor out and are kept out; stamps are kept to the nanosecond; the
// current directory is remembered by an open descriptor, without a length limit.
//
// Refusals: a missing entry, a FIFO, socket or device ENOENT; a directory EISDIR; a file
// without a write bit EACCES; a file another opener holds EWOULDBLOCK; a drive letter 15;
// more than kOpenFileCapacity open files EMFILE.
// A stamp that FileGetStamp did not fill (all zero) is refused with EINVAL and changes
// nothing. FileClose flushes the file to the disk itself first and closes it even when that fails.
// FileCheckUnchanged follows the policy of platform.h: ENOENT when the name is gone, ESTALE
// when it names another file or when the file's bytes or size differ from what this program's
// open and writes left (read again through the open file), EBADF for a handle that is not
// open. FileSetStamp gives both times (the access time as it finds it) and reads the stamp
// back: ENOTSUP, and the stamp loss noted, when the file system answered success and kept
// another time; on a file this program never wrote it leaves a time another program set.
// One directory mark is live at a time: RememberDirectory releases the previous one, and
// returning to a released mark gives EBADF.
#pragma once

#include "platform/platform.h"
#include "platform/shared/posix_files/dos_names.h"

namespace PosixDos {

constexpr int kOpenFileCapacity = 4;

uint16_t FileOpenReadWrite(const uint8_t* path, uint8_t length, Platform::FileHandle& handle);
uint16_t FileSeek(Platform::FileHandle handle, int32_t offset, uint8_t method, int32_t& position);
uint16_t FileRead(Platform::FileHandle handle, uint8_t* buffer, uint16_t count, uint16_t& done);
uint16_t FileWrite(Platform::FileHandle handle, const uint8_t* buffer, uint16_t count,
                   uint16_t& done);
uint16_t FileGetStamp(Platform::FileHandle handle, Platform::FileStamp& stamp);
uint16_t FileSetStamp(Platform::FileHandle handle, const Platform::FileStamp& stamp);
uint16_t FileClose(Platform::FileHandle handle);
uint16_t FileCheckUnchanged(Platform::FileHandle handle);
// The backup is USERS.DAT.BAK in the file's folder, written as USERS.DAT.BAK.part and renamed
// once whole and flushed (the folder flushed too); the part is removed on an error, but for a
// restore that fails once the file changed, where it is what the file held. A restore
// answers ENOENT when there is no backup (or it is no regular file). The date is kept where
// the file system allows; a refused flush is an error.
uint16_t FileKeepBackup(Platform::FileHandle handle);
uint16_t FileRestoreBackup(Platform::FileHandle handle);
// The error with which the stamp of a file that was written could not be put back (a file
// the user may write but does not own: EPERM), with the file's name; 0 when none was lost
// since the last call.
uint16_t TakeStampLoss(char (&path)[kResolvedCapacity]);
// The seam of the flush that FileClose does first: the next one fails with `error` (as a
// disk that refuses the data, EIO), and the count of flushes so far.
void FailNextFlush(uint16_t error);
uint32_t FlushCount();
// Closes every file still open, as DOS does at a program's end (for the simulated PC, which
// runs programs again in the same process).
void CloseEveryFile();
void RememberDirectory(Platform::DirectoryMark& mark);
uint16_t ReturnToDirectory(const Platform::DirectoryMark& mark);
uint16_t ChangeDirectory(const uint8_t* text, uint8_t length);
uint16_t GetFileAttributes(const uint8_t* name, uint8_t length, uint16_t& attributes);

}  // namespace PosixDos
