// ZipArchive: a .zip of one stored file (PKWARE APPNOTE 4.3), which carries the file's DOS
// date and time and, in an extended timestamp (extra field 5455h), its UTC time in seconds,
// so that unpacking gives the file its date back. Plain code, no library.
#pragma once

#include <stddef.h>
#include <stdint.h>

namespace ZipArchive {

struct Entry {
  const uint8_t* name;  // UTF-8
  uint16_t name_length;
  const uint8_t* data;
  uint32_t size;
  uint16_t dos_date;  // (year - 1980) << 9 | month << 5 | day
  uint16_t dos_time;  // hour << 11 | minute << 5 | second / 2
  uint32_t unix_seconds;
};

// The CRC-32 of `size` bytes (ISO 3309, as zip uses it).
uint32_t Crc32(const uint8_t* bytes, uint32_t size);
// The length of the archive of `entry`.
uint32_t ArchiveSize(const Entry& entry);
// Writes the archive of `entry` to `out`, which has room for ArchiveSize(entry) bytes;
// returns its length.
uint32_t WriteArchive(const Entry& entry, uint8_t* out);

}  // namespace ZipArchive
