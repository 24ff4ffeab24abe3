/*
 * Checks how the editor's settings are loaded from the profile file and stored back, byte for
 * byte. Each test starts from a fresh file of known bytes, goes through DataFile's one open file,
 * and compares the file afterwards with what it held before. Calls that are expected to stop the
 * program run through SimPc::RunInChild, and their exit status and service counts are then read
 * from the simulated machine. The file must be open before settings are loaded or stored.
 */
#include "editor/save_record.h"

#include <gtest/gtest.h>

#include <vector>

#include "datafile/data_file.h"
#include "platform/sim/sim_pc.h"
#include "tests/support/game_dir.h"
#include "tests/support/record_layout.h"

namespace {

using Editor::kSettingCount;
using Editor::kSettings;
using Editor::SettingValues;
using RecordLayout::kMission;
using TestSupport::GameDir;

const ShortText kProfilePath = TestSupport::ToShortText("userdata\\users.dat");

const size_t kMissionOffset = static_cast<size_t>(kSettings[kMission].offset);

// 256 bytes, every one distinct, none of them what a save forces (SetUp checks that).
std::vector<uint8_t> DistinctBytes() {
  std::vector<uint8_t> bytes(256);
  // 167 is odd, so the products run through all 256 byte values before one repeats: 101, 12, 179
  // and so on. A setting read from a wrong offset therefore shows up as a wrong value.
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 167 + 101);
  return bytes;
}

class SaveRecordTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SimPc::PowerOn();
    original_ = DistinctBytes();
    for (const Editor::ForcedByte& forced : Editor::kForcedBytes) {
      // A forced byte that already had its value would look untouched after a save, and the tests
      // that tell written bytes by their change would miscount. A failure here keeps the test body
      // from running.
      ASSERT_NE(original_.at(static_cast<size_t>(forced.offset)), forced.value);
    }
    dir_.WriteProfile(original_);
    dir_.Enter();
  }
  // Also runs when a test stops halfway, so the next one does not start with this file still open.
  void TearDown() override { DataFile::CloseDataFile(); }

  void Open() { ASSERT_EQ(DataFile::OpenDataFile(kProfilePath, 0), DataFile::kOk); }

  GameDir dir_;
  std::vector<uint8_t> original_;
};

TEST_F(SaveRecordTest, LoadReadsEverySettingWithMissionCountedFromOne) {
  Open();
  SettingValues settings{};
  Editor::LoadSettings(settings);
  EXPECT_EQ(settings.values[kMission], original_[kMissionOffset] + 1);
  for (size_t i = 0; i < kSettingCount; ++i) {
    // The stored byte counts as unsigned before the bias is added: 255 loads as 255 plus the bias,
    // not as -1 plus it.
    EXPECT_EQ(settings.values[i],
              original_[static_cast<size_t>(kSettings[i].offset)] + int32_t{kSettings[i].bias})
        << "setting " << i;
  }
  EXPECT_EQ(SimPc::Machine().service_calls[SimPc::kServiceRead], kSettingCount);
  EXPECT_EQ(SimPc::Machine().service_calls[SimPc::kServiceWrite], 0u);
}

TEST_F(SaveRecordTest, StoreChangesExactlyTheRecordsBytesAndNothingElse) {
  Open();
  // Stored bytes from 0x80 on, with other bits above the low byte, some values negative.
  constexpr int32_t kHighBits[] = {0x100, 0x7700, -0x100};
  SettingValues settings{};
  for (size_t i = 0; i < kSettingCount; ++i) {
    // Only the low byte, less the bias, may reach the file. Setting 0 becomes 0x180 plus its bias
    // and must be stored as 0x80; setting 2 becomes 0x82 - 0x100, which is -126, plus its bias and
    // must be stored as 0x82.
    settings.values[i] = static_cast<int32_t>(0x80 + i) + kSettings[i].bias + kHighBits[i % 3];
  }
  Editor::StoreSettings(settings);
  EXPECT_EQ(DataFile::CloseDataFile(), 0);
  std::vector<uint8_t> expected = original_;
  // Each setting's low byte less its bias (Mission's less one), then the forced bytes.
  for (size_t i = 0; i < kSettingCount; ++i) {
    expected[static_cast<size_t>(kSettings[i].offset)] = static_cast<uint8_t>(0x80 + i);
  }
  for (const Editor::ForcedByte& forced : Editor::kForcedBytes) {
    expected[static_cast<size_t>(forced.offset)] = forced.value;
  }
  const std::vector<uint8_t> after = dir_.ReadProfile();
  ASSERT_EQ(after.size(), original_.size());
  size_t changed = 0;
  for (size_t i = 0; i < after.size(); ++i) {
    EXPECT_EQ(after[i], expected[i]) << "offset " << i;
    changed += after[i] != original_[i];
  }
  // Works only while every byte written differs from the one it replaces, so changes to
  // DistinctBytes or to the values above must keep that so.
  EXPECT_EQ(changed, RecordLayout::WrittenOffsets().size());
}

TEST_F(SaveRecordTest, AnUnchangedLoadStoresBackTheSameBytesForMission0And255) {
  struct Case {
    uint8_t stored;
    int32_t mission;
  };
  for (const Case& c : {Case{0, 1}, Case{255, 256}, Case{17, 18}}) {
    std::vector<uint8_t> bytes = original_;
    bytes[kMissionOffset] = c.stored;
    dir_.WriteProfile(bytes);
    Open();
    SettingValues settings{};
    Editor::LoadSettings(settings);
    EXPECT_EQ(settings.values[kMission], c.mission);
    Editor::StoreSettings(settings);
    DataFile::CloseDataFile();
    EXPECT_EQ(dir_.ReadProfile()[kMissionOffset], c.stored);
  }
}

// 0 less the bias of 1 is -1, whose low byte is 255. Loading that byte again would give 256, not
// 0.
TEST_F(SaveRecordTest, Mission0IsStoredAs255) {
  Open();
  SettingValues settings{};
  Editor::LoadSettings(settings);
  settings.values[kMission] = 0;
  Editor::StoreSettings(settings);
  DataFile::CloseDataFile();
  EXPECT_EQ(dir_.ReadProfile()[kMissionOffset], 255);
}

// Stores the loaded settings; a fault stops it at one of the writes.
void LoadThenStore() {
  DataFile::OpenDataFile(kProfilePath, 0);
  SettingValues settings{};
  Editor::LoadSettings(settings);
  // Adding 0x40 changes the low byte whatever it was, so each setting that gets written can be
  // seen in the file.
  for (int32_t& value : settings.values) value += 0x40;
  Editor::StoreSettings(settings);
}

TEST_F(SaveRecordTest, TheWritesGoInTheirOrderEachStraightToTheFile) {
  // When the write after the first `done` stores nothing, exactly those bytes have changed.
  const std::vector<size_t> write_order = RecordLayout::WrittenOffsets();
  for (size_t done = 0; done < write_order.size(); ++done) {
    dir_.WriteProfile(original_);
    SimPc::PowerOn();
    SimPc::InjectFileFault(SimPc::kServiceWrite, static_cast<uint32_t>(done), 0);
    ASSERT_TRUE(SimPc::RunInChild(LoadThenStore).ended);
    EXPECT_EQ(SimPc::Machine().exit_status, 101);
    const std::vector<uint8_t> after = dir_.ReadProfile();
    for (size_t i = 0; i < write_order.size(); ++i) {
      const size_t offset = write_order[i];
      // With done = 2, the first two offsets in write order hold new bytes and the others still
      // the old ones. Writes gathered up and sent together at the end would fail this.
      EXPECT_EQ(after[offset] != original_[offset], i < done)
          << "after " << done << " writes, offset " << offset;
    }
  }
}

TEST_F(SaveRecordTest, AFileEndingBeforeTheLastSettingStopsTheLoadWithError100) {
  const auto last_setting = kSettings[RecordLayout::kLastSetting].offset;
  // The file keeps offsets 0 to last_setting - 1, so it ends exactly where the last setting's byte
  // would be.
  dir_.WriteProfile(std::vector<uint8_t>(original_.begin(), original_.begin() + last_setting));
  const SimPc::RunEnd end = SimPc::RunInChild([] {
    DataFile::OpenDataFile(kProfilePath, 0);
    SettingValues settings{};
    Editor::LoadSettings(settings);
  });
  ASSERT_TRUE(end.ended);
  EXPECT_EQ(SimPc::Machine().exit_status, 100);
  // The failing read is counted too, so the full count shows that the load got as far as its last
  // setting.
  EXPECT_EQ(SimPc::Machine().service_calls[SimPc::kServiceRead], kSettingCount);
}

}  // namespace
