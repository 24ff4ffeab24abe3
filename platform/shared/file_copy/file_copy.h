// What an open file held as this program last left it, to tell another program's change from
// a change of metadata alone: its first kCopiedBytes bytes as a copy, the rest as a checksum,
// and its size. Taken at the open and kept up to date by this program's own writes; compared
// with what the file holds before a save. Portable: the platforms read the file, this compares.
#pragma once

#include <stddef.h>
#include <stdint.h>

namespace FileCopy {

// Generous for a save file (a game's profile is a few hundred bytes), small enough to read
// whole at the open and at the save.
constexpr uint32_t kCopiedBytes = 64 * 1024;

struct Copy {
  int64_t size;
  // Of the bytes past the copy: every byte at its position, zeros counting as none, so that
  // the sum changes with any byte changed and gaps left by a write past the end cost nothing.
  uint64_t tail_sum;
  uint8_t head[kCopiedBytes];
};

// A check in progress: the file read again from its start, piece by piece.
struct Reading {
  int64_t size;
  uint64_t tail_sum;
  bool differs;
};

// Starts taking `copy` from the file's first byte; then Take for each piece read, in order.
void Start(Copy& copy);
void Take(Copy& copy, const uint8_t* bytes, uint32_t count);

// Starts comparing the file with `copy`; then Compare for each piece read, in order; then
// Same: true when the file holds exactly what `copy` says.
void StartReading(Reading& reading);
void Compare(const Copy& copy, Reading& reading, const uint8_t* bytes, uint32_t count);
bool Same(const Copy& copy, const Reading& reading);

// This program wrote `count` bytes at `offset`; a gap between the end and `offset` holds zeros.
// True when it overwrote bytes past the copied ones, whose old values the copy does not know:
// the platform then takes the copy again from the file.
bool Wrote(Copy& copy, int64_t offset, const uint8_t* bytes, uint32_t count);

}  // namespace FileCopy
