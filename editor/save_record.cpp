#include "editor/save_record.h"

#include "datafile/data_file.h"

namespace Editor {
namespace {

// SettingValues indices, in the order of the form.
enum Setting : uint8_t {
  kMission,
  kNukes,
  kShieldLevel,
  kGunPowerUp,
  kSpeedUp,
  kRapidFire,
  kSpreadShot,
  kMegaLaserParts,
  kForced = 0xFF,  // a byte with no setting behind it
};
static_assert(kMegaLaserParts + 1 == kSettingCount, "one index per setting");

// One byte of the record that the editor touches.
struct RecordByte {
  int32_t offset;
  uint8_t setting;  // the SettingValues index, or kForced
  uint8_t value;    // a setting's bias (the shown value is byte + bias); a forced byte's value
};

// In the order of the writes on save; the bytes with a setting, in this order, are also the
// reads on load. Every other byte of the file is never touched.
constexpr RecordByte kRecord[] = {
    {29, kMission, 1},         // 0x1D, Mission is stored counting from 0 and shown from 1
    {31, kForced, 18},         // 0x1F
    {41, kNukes, 0},           // 0x29
    {43, kShieldLevel, 0},     // 0x2B
    {45, kGunPowerUp, 0},      // 0x2D
    {47, kSpeedUp, 0},         // 0x2F
    {49, kRapidFire, 0},       // 0x31
    {51, kSpreadShot, 0},      // 0x33
    {53, kForced, 0},          // 0x35
    {55, kForced, 0},          // 0x37
    {57, kForced, 0},          // 0x39
    {59, kForced, 0},          // 0x3B
    {61, kForced, 0},          // 0x3D
    {63, kForced, 0},          // 0x3F
    {65, kMegaLaserParts, 0},  // 0x41
};
static_assert(sizeof kRecord / sizeof kRecord[0] == 15, "the save writes fifteen bytes");

}  // namespace

void LoadSettings(SettingValues& settings) {
  for (const RecordByte& entry : kRecord) {
    if (entry.setting == kForced) continue;
    settings.values[entry.setting] = DataFile::ReadByteAt(entry.offset) + int32_t{entry.value};
  }
}

void StoreSettings(const SettingValues& settings) {
  uint8_t low_bytes[kSettingCount];
  for (uint8_t i = 0; i < kSettingCount; ++i) {
    low_bytes[i] = static_cast<uint8_t>(static_cast<uint32_t>(settings.values[i]) & 0xFF);
  }
  for (const RecordByte& entry : kRecord) {
    const uint8_t byte = entry.setting == kForced
                             ? entry.value
                             : static_cast<uint8_t>(low_bytes[entry.setting] - entry.value);
    DataFile::WriteByteAt(entry.offset, byte);
  }
}

}  // namespace Editor
