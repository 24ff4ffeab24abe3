#include "platform/web/zip_archive.h"

namespace ZipArchive {
namespace {

constexpr uint32_t kLocalHeaderSignature = 0x04034B50;
constexpr uint32_t kCentralHeaderSignature = 0x02014B50;
constexpr uint32_t kEndSignature = 0x06054B50;
constexpr uint16_t kVersionNeeded = 20;   // 2.0: a stored file
constexpr uint16_t kMadeOnUnix = 0x0314;  // so that the mode in the external attributes holds
constexpr uint16_t kUtf8Name = 0x0800;    // general purpose flag bit 11
constexpr uint32_t kRegularFileMode = 0100644u << 16;  // rw-r--r--
constexpr uint16_t kLocalHeaderBytes = 30;
constexpr uint16_t kCentralHeaderBytes = 46;
constexpr uint16_t kEndBytes = 22;
// The extended timestamp with the modification time only: id, size, flags, seconds.
constexpr uint16_t kTimestampId = 0x5455;
constexpr uint16_t kTimestampBytes = 9;
constexpr uint8_t kModificationTimeFlag = 1;

struct Writer {
  uint8_t* out;
  uint32_t at;
};

void Put(Writer& writer, uint32_t value, uint8_t bytes) {
  for (uint8_t i = 0; i < bytes; ++i) {
    writer.out[writer.at++] = static_cast<uint8_t>(value >> (8 * i));
  }
}

void PutBytes(Writer& writer, const uint8_t* bytes, uint32_t size) {
  for (uint32_t i = 0; i < size; ++i) writer.out[writer.at++] = bytes[i];
}

// The fields that the local and the central header share, from the version needed on, and
// the name and the extra field after them.
void PutCommon(Writer& writer, const Entry& entry, uint32_t crc) {
  Put(writer, kVersionNeeded, 2);
  Put(writer, kUtf8Name, 2);
  Put(writer, 0, 2);  // stored
  Put(writer, entry.dos_time, 2);
  Put(writer, entry.dos_date, 2);
  Put(writer, crc, 4);
  Put(writer, entry.size, 4);  // compressed
  Put(writer, entry.size, 4);
  Put(writer, entry.name_length, 2);
  Put(writer, kTimestampBytes, 2);
}

void PutNameAndTimestamp(Writer& writer, const Entry& entry) {
  PutBytes(writer, entry.name, entry.name_length);
  Put(writer, kTimestampId, 2);
  Put(writer, kTimestampBytes - 4, 2);
  Put(writer, kModificationTimeFlag, 1);
  Put(writer, entry.unix_seconds, 4);
}

}  // namespace

uint32_t Crc32(const uint8_t* bytes, uint32_t size) {
  uint32_t crc = 0xFFFFFFFF;
  for (uint32_t i = 0; i < size; ++i) {
    crc ^= bytes[i];
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) != 0 ? 0xEDB88320 ^ (crc >> 1) : crc >> 1;
  }
  return ~crc;
}

uint32_t ArchiveSize(const Entry& entry) {
  const uint32_t named = uint32_t{entry.name_length} + kTimestampBytes;
  return kLocalHeaderBytes + named + entry.size + kCentralHeaderBytes + named + kEndBytes;
}

uint32_t WriteArchive(const Entry& entry, uint8_t* out) {
  const uint32_t crc = Crc32(entry.data, entry.size);
  Writer writer{out, 0};
  Put(writer, kLocalHeaderSignature, 4);
  PutCommon(writer, entry, crc);
  PutNameAndTimestamp(writer, entry);
  PutBytes(writer, entry.data, entry.size);

  const uint32_t central_offset = writer.at;
  Put(writer, kCentralHeaderSignature, 4);
  Put(writer, kMadeOnUnix, 2);
  PutCommon(writer, entry, crc);
  Put(writer, 0, 2);  // no comment
  Put(writer, 0, 2);  // disk 0
  Put(writer, 0, 2);  // no internal attributes
  Put(writer, kRegularFileMode, 4);
  Put(writer, 0, 4);  // the local header's offset
  PutNameAndTimestamp(writer, entry);
  const uint32_t central_size = writer.at - central_offset;

  Put(writer, kEndSignature, 4);
  Put(writer, 0, 2);  // this disk
  Put(writer, 0, 2);  // the disk with the central directory
  Put(writer, 1, 2);  // entries on this disk
  Put(writer, 1, 2);  // entries
  Put(writer, central_size, 4);
  Put(writer, central_offset, 4);
  Put(writer, 0, 2);  // no comment
  return writer.at;
}

}  // namespace ZipArchive
