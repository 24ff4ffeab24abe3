#include "editor/save_record.h"

#include <gtest/gtest.h>

#include <vector>

#include "datafile/data_file.h"
#include "platform/sim/sim_pc.h"
#include "tests/support/game_dir.h"

namespace {

using Editor::SettingValues;
using TestSupport::GameDir;

const ShortText kProfilePath = TestSupport::ToShortText("userdata\\users.dat");

// The record's bytes in the order of the writes on save.
constexpr int kWriteOrder[15] = {29, 31, 41, 43, 45, 47, 49, 51, 53, 55, 57, 59, 61, 63, 65};

// 256 bytes, every one distinct, none of them what a save forces (18 at 31, 0 at 53 to 63).
std::vector<uint8_t> DistinctBytes() {
  std::vector<uint8_t> bytes(256);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 167 + 101);
  return bytes;
}

class SaveRecordTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SimPc::PowerOn();
    original_ = DistinctBytes();
    dir_.WriteProfile(original_);
    dir_.Enter();
  }
  void TearDown() override { DataFile::CloseDataFile(); }

  void Open() { ASSERT_EQ(DataFile::OpenDataFile(kProfilePath, 0), DataFile::kOk); }

  GameDir dir_;
  std::vector<uint8_t> original_;
};

TEST_F(SaveRecordTest, LoadReadsTheEightSettingsWithMissionCountedFromOne) {
  Open();
  SettingValues settings{};
  Editor::LoadSettings(settings);
  const size_t offsets[8] = {29, 41, 43, 45, 47, 49, 51, 65};
  for (size_t i = 0; i < 8; ++i) {
    EXPECT_EQ(settings.values[i], original_[offsets[i]] + (i == 0 ? 1 : 0)) << "setting " << i;
  }
  EXPECT_EQ(SimPc::Machine().service_calls[SimPc::kServiceRead], 8u);
  EXPECT_EQ(SimPc::Machine().service_calls[SimPc::kServiceWrite], 0u);
}

TEST_F(SaveRecordTest, StoreChangesExactlyTheFifteenBytesAndNothingElse) {
  Open();
  // Low bytes 0x80 to 0x87 with other bits above them, and one negative value.
  const SettingValues settings{{0x181, 0x7781, -126, 0x83, 0x10084, 0x85, 0x86, 0x87}};
  Editor::StoreSettings(settings);
  EXPECT_EQ(DataFile::CloseDataFile(), 0);
  std::vector<uint8_t> expected = original_;
  expected[29] = 0x80;  // Mission's low byte less one
  expected[31] = 18;
  expected[41] = 0x81;
  expected[43] = 0x82;
  expected[45] = 0x83;
  expected[47] = 0x84;
  expected[49] = 0x85;
  expected[51] = 0x86;
  for (size_t offset = 53; offset <= 63; offset += 2) expected[offset] = 0;
  expected[65] = 0x87;
  const std::vector<uint8_t> after = dir_.ReadProfile();
  ASSERT_EQ(after.size(), original_.size());
  int changed = 0;
  for (size_t i = 0; i < after.size(); ++i) {
    EXPECT_EQ(after[i], expected[i]) << "offset " << i;
    changed += after[i] != original_[i];
  }
  EXPECT_EQ(changed, 15);
}

TEST_F(SaveRecordTest, AnUnchangedLoadStoresBackTheSameBytesForMission0And255) {
  struct Case {
    uint8_t stored;
    int32_t mission;
  };
  for (const Case& c : {Case{0, 1}, Case{255, 256}, Case{17, 18}}) {
    std::vector<uint8_t> bytes = original_;
    bytes[29] = c.stored;
    dir_.WriteProfile(bytes);
    Open();
    SettingValues settings{};
    Editor::LoadSettings(settings);
    EXPECT_EQ(settings.values[0], c.mission);
    Editor::StoreSettings(settings);
    DataFile::CloseDataFile();
    EXPECT_EQ(dir_.ReadProfile()[29], c.stored);
  }
}

TEST_F(SaveRecordTest, Mission0IsStoredAs255) {
  Open();
  SettingValues settings{};
  Editor::LoadSettings(settings);
  settings.values[0] = 0;
  Editor::StoreSettings(settings);
  DataFile::CloseDataFile();
  EXPECT_EQ(dir_.ReadProfile()[29], 255);
}

// Stores the loaded settings; a fault stops it at one of the writes.
void LoadThenStore() {
  DataFile::OpenDataFile(kProfilePath, 0);
  SettingValues settings{};
  Editor::LoadSettings(settings);
  for (int32_t& value : settings.values) value += 0x40;
  Editor::StoreSettings(settings);
}

TEST_F(SaveRecordTest, TheWritesGoInTheirOrderEachStraightToTheFile) {
  // When the write after the first `done` stores nothing, exactly those bytes have changed.
  for (int done = 0; done < 15; ++done) {
    dir_.WriteProfile(original_);
    SimPc::PowerOn();
    SimPc::InjectFileFault(SimPc::kServiceWrite, static_cast<uint32_t>(done), 0);
    ASSERT_TRUE(SimPc::RunInChild(LoadThenStore).ended);
    EXPECT_EQ(SimPc::Machine().exit_status, 101);
    const std::vector<uint8_t> after = dir_.ReadProfile();
    for (int i = 0; i < 15; ++i) {
      const auto offset = static_cast<size_t>(kWriteOrder[i]);
      EXPECT_EQ(after[offset] != original_[offset], i < done)
          << "after " << done << " writes, offset " << offset;
    }
  }
}

TEST_F(SaveRecordTest, AFileEndingBeforeTheLastSettingStopsTheLoadWithError100) {
  dir_.WriteProfile(std::vector<uint8_t>(original_.begin(), original_.begin() + 65));
  const SimPc::RunEnd end = SimPc::RunInChild([] {
    DataFile::OpenDataFile(kProfilePath, 0);
    SettingValues settings{};
    Editor::LoadSettings(settings);
  });
  ASSERT_TRUE(end.ended);
  EXPECT_EQ(SimPc::Machine().exit_status, 100);
  EXPECT_EQ(SimPc::Machine().service_calls[SimPc::kServiceRead], 8u);
}

}  // namespace
