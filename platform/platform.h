// The PC and DOS services the core relies on, as plain functions.
//
// Every platform implements all of them in its own folder (sim/ a simulated PC for the tests,
// terminal/ the program for Linux and macOS terminals, dos/ real DOS, windows/ the Windows
// console, web/ a browser page), and CMake links exactly one platform into each executable.
// The core never asks which one it runs on. All but dos/ play the PC of shared/pc/ rather than run
// on one: its display and keyboard services are theirs, and each adds only its presentation,
// where its keys come from, its speaker, its process and its files.
//
// Services that DOS reports with the carry flag and an error number in AX return that number
// here: 0 for success, otherwise the platform's own error number (DOS: 2 file not found,
// 3 path not found, 5 access denied, 6 invalid handle, 15 invalid drive; POSIX: errno).
#pragma once

#include <stddef.h>
#include <stdint.h>

namespace Platform {

// ---- Display: display memory, BIOS data area, video BIOS (INT 10h), page 0 -----------------

constexpr uint16_t kScreenBytes = 4000;
constexpr uint16_t kMonochromeSegment = 0xB000;  // display memory in mode 7
constexpr uint16_t kColourSegment = 0xB800;      // display memory in every other mode

// Copies the 4000 bytes at offset 0 of display segment `segment` into `image`.
void ReadDisplayMemory(uint16_t segment, uint8_t* image);
// Copies `image` (4000 bytes) to offset 0 of display segment `segment`; the visible screen
// changes at once when `segment` is the current mode's.
void WriteDisplayMemory(uint16_t segment, const uint8_t* image);

uint8_t BiosVideoMode();     // byte 0040:0049, the current video mode
uint16_t BiosColumnCount();  // word 0040:004A, the number of text columns

void VideoSetMode(uint8_t mode);                                // INT 10h 00h
void VideoSetCursorType(uint8_t start_line, uint8_t end_line);  // INT 10h 01h
void VideoSetCursorPosition(uint8_t row, uint8_t column);       // INT 10h 02h
// INT 10h 03h: position and shape; bit 5 of the start line set (bit 6 clear) means hidden.
void VideoReadCursor(uint8_t& row, uint8_t& column, uint8_t& start_line, uint8_t& end_line);
void VideoReadMode(uint8_t& mode, uint8_t& columns);  // INT 10h 0Fh
void VideoSetBorder(uint8_t colour);                  // INT 10h 10h/01h, overscan colour

// ---- Keyboard (INT 16h) and the break key --------------------------------------------------

// Installs the break-key handler; from then on the break key sets the break flag.
void ArmBreakKey();
// True once the break key was pressed after ArmBreakKey.
bool BreakKeyPending();
// INT 16h 00h: waits for a key and returns its BIOS key word (scan code in the high byte,
// character code in the low byte). Returns 0, as the BIOS does for Ctrl-Break, when the
// break key arrives while waiting; BreakKeyPending then answers true.
uint16_t ReadKeyWord();
// INT 16h 01h: true when a key word is waiting in the keyboard queue.
bool KeyAvailable();

// ---- Speaker and time ----------------------------------------------------------------------

// Starts a continuous tone; a frequency of 18 Hz or less leaves the speaker unchanged.
void ToneOn(uint16_t frequency_hz);
void ToneOff();
// Returns after `milliseconds` and does nothing meanwhile.
void WaitMs(uint16_t milliseconds);

// ---- Mouse driver (INT 33h) ----------------------------------------------------------------

// Function 0: returns 0xFFFF when a driver is installed, 0 when not; stores the button count.
uint16_t MouseDriverReset(uint16_t& button_count);
void MouseDriverShow();  // function 1: raises the visibility counter unless it is 0
void MouseDriverHide();  // function 2: lowers the visibility counter
// With no driver installed, show and hide have no effect.

// ---- DOS file and directory services (INT 21h) ---------------------------------------------

// An open file. Opaque: each platform keeps what it needs in it.
struct FileHandle {
  int32_t value;
};
// A file's last-change date and time, exactly as the platform keeps it. Opaque.
struct FileStamp {
  uint32_t words[4];
};
// A remembered current drive and directory. Opaque.
struct DirectoryMark {
  uint32_t words[20];
};

constexpr uint16_t kAttributeVolumeLabel = 0x08;
constexpr uint16_t kAttributeDirectory = 0x10;

// Function 3Dh, access 2: opens an existing file for reading and writing, relative to the
// current directory. The name uses the backslash as separator.
uint16_t FileOpenReadWrite(const uint8_t* path, uint8_t length, FileHandle& handle);
// Function 42h: moves the position by `offset` from the start (method 0), the current
// position (1) or the end (2); stores the new position counted from the start.
uint16_t FileSeek(FileHandle handle, int32_t offset, uint8_t method, int32_t& position);
// Function 3Fh: reads up to `count` bytes; `done` is 0 at or past the end of the file.
uint16_t FileRead(FileHandle handle, uint8_t* buffer, uint16_t count, uint16_t& done);
// Function 40h: writes `count` bytes; `done` below `count` means the disk is full.
uint16_t FileWrite(FileHandle handle, const uint8_t* buffer, uint16_t count, uint16_t& done);
uint16_t FileGetStamp(FileHandle handle, FileStamp& stamp);  // function 57h/00h
// Function 57h/01h. Where other programs can reach the file: every other time the file keeps
// is given as it is found, not left out (file systems that ignore a call leaving one out
// answer success and change nothing), and the stamp is read back: one that did not take is
// an error, kept for the line after the run that says the date was lost. On a file that this
// program never wrote, a stamp that another program set meanwhile stays as it is.
uint16_t FileSetStamp(FileHandle handle, const FileStamp& stamp);
// Function 3Eh: closes the file; the stamp last set stays on it.
uint16_t FileClose(FileHandle handle);
// No DOS function: 0 while the file holds what this program read and wrote; otherwise an
// error number: another program changed it. The one policy for every platform that can see
// other programs: the file counts as changed when its bytes, its size or its identity differ
// (the name now names another file, or none). The bytes are the whole file: the first
// FileCopy::kCopiedBytes compared with a copy taken at the open and kept up to date by this
// program's own writes, the rest with a checksum taken likewise. Times alone decide nothing:
// a chmod, a link, an extended attribute, a backup tool's access time or a share that shows
// its times rounded later change no data; a rewrite within one tick of the clock, or one that
// puts the old time back, does. Where no other program can touch the file meanwhile (DOS),
// always 0; the page, which writes the file back at its close, checks there what it can see.
uint16_t FileCheckUnchanged(FileHandle handle);
// No DOS function: keeps what the open file holds now, before this program's first write to
// it, as its backup beside it (userdata/USERS.DAT.BAK; on DOS, 8.3, USERDATA\USERS.BAK), with
// the file's date and time, written and flushed to the disk before it returns 0. An older
// backup is replaced only by a whole new one: on an error (a full disk, a folder that cannot
// be written) it stays as it was, and nothing may be written to the file. The page keeps its
// own backup when it writes the file back, and answers 0.
uint16_t FileKeepBackup(FileHandle handle);
// No DOS function: puts the backup back in place of the open file's bytes, with the backup's
// date and time, after keeping what the file held as the new backup, so that a second
// restore undoes the first; flushed before it returns 0. The file not found's error number
// (2, ENOENT, ERROR_FILE_NOT_FOUND) when there is no backup. Only the programs that restore
// from their command line (the terminal program, bmedit.exe) implement it.
uint16_t FileRestoreBackup(FileHandle handle);

// Functions 19h and 47h: remembers the current drive and directory. Never fails.
void RememberDirectory(DirectoryMark& mark);
// Makes the remembered drive and directory current again.
uint16_t ReturnToDirectory(const DirectoryMark& mark);
// Function 0Eh (when the text's second character is a colon), then 3Bh: an empty text changes
// nothing; "X:" alone only selects the drive; a drive that cannot be selected is error 15.
uint16_t ChangeDirectory(const uint8_t* text, uint8_t length);
// Function 43h/00h: the attributes of a directory entry relative to the current directory.
uint16_t GetFileAttributes(const uint8_t* name, uint8_t length, uint16_t& attributes);

// ---- The process ---------------------------------------------------------------------------

// Writes bytes to standard output (DOS: function 40h on handle 1, shown at the cursor).
void WriteStandardOutput(const uint8_t* bytes, uint16_t length);
// A new 4000-byte screen image, or nullptr when the heap cannot supply one.
uint8_t* AllocateScreenImage();
// Ends the program with `status` (DOS: function 4Ch). Never returns.
[[noreturn]] void EndProgram(uint8_t status);

}  // namespace Platform
