/*
 * Builds a zip archive of one small file in memory and reads its fields back at fixed offsets, so
 * the exact byte layout is held in place. The checks follow the archive from front to back: local
 * header, name, extra field and data, then the end record, and from there the central header. The
 * checksum function is tested first against known values, because the archive test uses it to work
 * out the checksum it expects in both headers.
 */
#include "platform/web/zip_archive.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Zip fields are little-endian, so the loop starts at the last byte and shifts towards the first:
// 50 4B 03 04 gives 0x04034B50. size may be at most 4, and at() throws on an offset outside the
// buffer.
uint32_t Read(const std::vector<uint8_t>& bytes, size_t at, int size) {
  uint32_t value = 0;
  for (int i = size - 1; i >= 0; --i) value = value << 8 | bytes.at(at + static_cast<size_t>(i));
  return value;
}

TEST(ZipArchive, Crc32IsZipsCrc) {
  const std::string check = "123456789";
  // 0xCBF43926 is the published check value of CRC-32 for these nine digits.
  EXPECT_EQ(ZipArchive::Crc32(reinterpret_cast<const uint8_t*>(check.data()), 9), 0xCBF43926u);
  EXPECT_EQ(ZipArchive::Crc32(nullptr, 0), 0u);
}

// One stored entry with its date, time and extended timestamp in both headers, and an end
// record that finds the central directory.
TEST(ZipArchive, HoldsTheFileWithItsDateAndTime) {
  const std::string name = "USERS.DAT";
  // The zero bytes would cut the data short if it were handled as a C string.
  const std::vector<uint8_t> data = {0, 1, 2, 0xFF, 4};
  const ZipArchive::Entry entry{reinterpret_cast<const uint8_t*>(name.data()),
                                static_cast<uint16_t>(name.size()),
                                data.data(),
                                static_cast<uint32_t>(data.size()),
                                0x1D65,
                                0x4545,
                                784042930};
  // Sixteen spare bytes filled with 0xAA lie behind the archive, so a write just past its end
  // changes the marker at zip[length].
  std::vector<uint8_t> zip(ZipArchive::ArchiveSize(entry) + 16, 0xAA);
  const uint32_t length = ZipArchive::WriteArchive(entry, zip.data());
  ASSERT_EQ(length, ZipArchive::ArchiveSize(entry));
  EXPECT_EQ(zip[length], 0xAA) << "written past its size";
  const uint32_t crc = ZipArchive::Crc32(data.data(), 5);

  // The local header, the name, the extended timestamp, the data.
  EXPECT_EQ(Read(zip, 0, 4), 0x04034B50u);
  EXPECT_EQ(Read(zip, 8, 2), 0u) << "stored";
  EXPECT_EQ(Read(zip, 10, 2), 0x4545u) << "DOS time";
  EXPECT_EQ(Read(zip, 12, 2), 0x1D65u) << "DOS date";
  EXPECT_EQ(Read(zip, 14, 4), crc);
  EXPECT_EQ(Read(zip, 18, 4), 5u);
  EXPECT_EQ(Read(zip, 22, 4), 5u);
  EXPECT_EQ(Read(zip, 26, 2), 9u);
  EXPECT_EQ(Read(zip, 28, 2), 9u) << "extra field length";
  // The fixed part of the local header is 30 bytes: the name fills 30 to 38, the extra field 39 to
  // 47 and the data 48 to 52, which puts the central header at 53.
  EXPECT_EQ(std::string(zip.begin() + 30, zip.begin() + 39), name);
  EXPECT_EQ(Read(zip, 39, 2), 0x5455u);
  EXPECT_EQ(Read(zip, 41, 2), 5u);
  EXPECT_EQ(Read(zip, 43, 1), 1u) << "the modification time only";
  EXPECT_EQ(Read(zip, 44, 4), 784042930u);
  EXPECT_EQ(std::vector<uint8_t>(zip.begin() + 48, zip.begin() + 53), data);

  // The end record points at the central header, which repeats the entry's fields.
  const size_t end = length - 22;
  // The end record is 22 bytes when it has no comment, hence its start at length - 22.
  EXPECT_EQ(Read(zip, end, 4), 0x06054B50u);
  EXPECT_EQ(Read(zip, end + 8, 2), 1u);
  EXPECT_EQ(Read(zip, end + 10, 2), 1u);
  const uint32_t central = Read(zip, end + 16, 4);
  EXPECT_EQ(central, 53u);
  EXPECT_EQ(Read(zip, end + 12, 4), end - central) << "central directory size";
  EXPECT_EQ(Read(zip, central, 4), 0x02014B50u);
  EXPECT_EQ(Read(zip, central + 12, 2), 0x4545u);
  EXPECT_EQ(Read(zip, central + 14, 2), 0x1D65u);
  EXPECT_EQ(Read(zip, central + 16, 4), crc);
  // The high 16 bits of the external attributes hold the Unix mode, written here in octal.
  EXPECT_EQ(Read(zip, central + 38, 4) >> 16, 0100644u) << "a regular file, rw-r--r--";
  EXPECT_EQ(Read(zip, central + 42, 4), 0u) << "the local header's offset";
  EXPECT_EQ(std::string(zip.begin() + central + 46, zip.begin() + central + 55), name);
  // The name follows 46 fixed bytes, so the extra field starts at 46 + 9 = 55; its time comes
  // after the tag, the size and a flag byte, at 60.
  EXPECT_EQ(Read(zip, central + 55, 2), 0x5455u);
  EXPECT_EQ(Read(zip, central + 60, 4), 784042930u);
}

}  // namespace
