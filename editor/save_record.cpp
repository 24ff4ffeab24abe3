#include "editor/save_record.h"

#include "datafile/data_file.h"

namespace Editor {
namespace {

// A save writes the settings' bytes and the forced bytes together in the order of the file;
// both tables keep that order, and no byte is in both. Every other byte is never touched.
constexpr bool RecordBytesAscend() {
  for (uint8_t i = 1; i < kSettingCount; ++i) {
    if (kSettings[i - 1].offset >= kSettings[i].offset) return false;
  }
  for (uint8_t i = 1; i < kForcedCount; ++i) {
    if (kForcedBytes[i - 1].offset >= kForcedBytes[i].offset) return false;
  }
  for (const SettingRow& setting : kSettings) {
    for (const ForcedByte& forced : kForcedBytes) {
      if (setting.offset == forced.offset) return false;
    }
  }
  return true;
}
static_assert(RecordBytesAscend(), "a record byte is out of order or appears twice");

// The record's last byte is one that a load reads, so that a file too short for the record
// stops at the load with nothing written; a forced byte past every setting would instead be
// written past the end of such a file, and make it longer.
constexpr bool LastByteIsRead() {
  for (const SettingRow& setting : kSettings) {
    if (setting.offset + 1 == kRecordEnd) return true;
  }
  return false;
}
static_assert(LastByteIsRead(), "the record must end with a setting's byte");

}  // namespace

void LoadSettings(SettingValues& settings) {
  for (uint8_t i = 0; i < kSettingCount; ++i) {
    settings.values[i] = DataFile::ReadByteAt(kSettings[i].offset) + int32_t{kSettings[i].bias};
  }
}

void StoreSettings(const SettingValues& settings) {
  uint8_t low_bytes[kSettingCount];
  for (uint8_t i = 0; i < kSettingCount; ++i) {
    low_bytes[i] = static_cast<uint8_t>(static_cast<uint32_t>(settings.values[i]) & 0xFF);
  }
  // The two ascending tables merged: the next byte is whichever of their next bytes comes first.
  uint8_t setting = 0;
  uint8_t forced = 0;
  while (setting < kSettingCount || forced < kForcedCount) {
    if (forced == kForcedCount ||
        (setting < kSettingCount && kSettings[setting].offset < kForcedBytes[forced].offset)) {
      const SettingRow& row = kSettings[setting];
      DataFile::WriteByteAt(row.offset, static_cast<uint8_t>(low_bytes[setting] - row.bias));
      ++setting;
    } else {
      DataFile::WriteByteAt(kForcedBytes[forced].offset, kForcedBytes[forced].value);
      ++forced;
    }
  }
}

}  // namespace Editor
