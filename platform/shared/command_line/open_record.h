// What became of the program's open of its save file, as the platform's file service saw it:
// for what a platform tells the player after the run. A run that found no file tried none.
#pragma once

#include <stdint.h>

namespace OpenRecord {

// Called by the platform's FileOpenReadWrite with its name and its result (0: opened).
void Note(const uint8_t* path, uint8_t length, uint16_t error);
// Whether an open was tried since the program started.
bool Tried();
// The last try's result: 0 when it opened, else the platform's error number.
uint16_t Error();
// The last try's name, `length` bytes (at most 255), not terminated.
const uint8_t* Path(uint8_t& length);

// Called by the platform's FileCheckUnchanged when it found that another program changed
// the file, which the program's one check, before a save, then leaves unwritten.
void NoteChangedByOther();
// Whether a save was refused so since the program started.
bool ChangedByOther();

// Called by the platform's FileKeepBackup when the backup could not be made, with the
// platform's error number; the save then writes nothing.
void NoteBackupFailed(uint16_t error);
// The error of the last backup that could not be made, 0 when none failed.
uint16_t BackupError();

}  // namespace OpenRecord
