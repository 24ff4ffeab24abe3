// The profile file's record: which bytes hold the settings, and the bytes forced on save.
#pragma once

#include <stdint.h>

#include "editor/settings_table.h"

namespace Editor {

// A byte that every save sets to a fixed value, whatever it held; no setting stands behind it
// and it is never read.
struct ForcedByte {
  int32_t offset;
  uint8_t value;
};

inline constexpr ForcedByte kForcedBytes[] = {
    {31, 18},  // 0x1F
    {53, 0},   // 0x35
    {55, 0},   // 0x37
    {57, 0},   // 0x39
    {59, 0},   // 0x3B
    {61, 0},   // 0x3D
    {63, 0},   // 0x3F
};
constexpr uint8_t kForcedCount = sizeof kForcedBytes / sizeof kForcedBytes[0];

// One past the record's last byte: the smallest profile file that holds the whole record.
constexpr int32_t RecordEnd() {
  int32_t end = 0;
  for (const SettingRow& setting : kSettings)
    end = setting.offset >= end ? setting.offset + 1 : end;
  for (const ForcedByte& forced : kForcedBytes)
    end = forced.offset >= end ? forced.offset + 1 : end;
  return end;
}
constexpr int32_t kRecordEnd = RecordEnd();

// One value per row of kSettings, in its order.
struct SettingValues {
  int32_t values[kSettingCount];
};

// Fills `settings` from the open data file (Mission is its stored byte + 1).
void LoadSettings(SettingValues& settings);
// Writes the low bytes of the settings and the forced bytes into the open data file.
void StoreSettings(const SettingValues& settings);

}  // namespace Editor
