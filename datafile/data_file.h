// DataFile: byte-addressed access to one data file, closed with the date and time it had.
#pragma once

#include <stdint.h>

#include "common/short_text.h"

namespace DataFile {

enum OpenResult : uint8_t {
  kOk = 0,          // open for reading and writing, its stamp remembered
  kNotFound = 1,    // LocateFile did not find it; nothing opened
  kCannotOpen = 2,  // the platform refused to open it for reading and writing
  kWrongSize = 3,   // open, but its size differs from the expected size
};

// Locates and opens the file named by `path`; an `expected_size` of 0 tests no size.
OpenResult OpenDataFile(ShortText path, int32_t expected_size);
// The byte at `offset`. Fatal (runtime error) when it cannot be read: 100 past the end.
uint8_t ReadByteAt(int32_t offset);
// Stores `value` at `offset`. Fatal when it cannot be written: 101 when nothing is stored.
void WriteByteAt(int32_t offset, uint8_t value);
// 0 while the open file holds what was read and written; 1 when another program changed its
// bytes, resized, removed or replaced it meanwhile (nothing should be written to it then), or
// when no file is open.
uint8_t CheckDataFile();
// Puts the remembered stamp back and closes: 0 when closed, 1 when closing failed. A file
// that was not written keeps a stamp that another program gave it meanwhile.
uint8_t CloseDataFile();
// Puts the module's state back as at the program's load (for the simulated PC's reruns):
// a file still open is forgotten, as the platform closes it at the program's end.
void ResetDataFile();

}  // namespace DataFile
