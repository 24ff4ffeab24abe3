// The demo game of examples/demo-game/, which the README's run command starts the editor on:
// its profile file holds the whole record with every setting within its field's limits, so
// that the form it opens lets go of any field, and Esc saves.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/editor.h"
#include "platform/sim/sim_pc.h"
#include "tests/support/game_dir.h"
#include "tests/support/record_layout.h"

namespace {

constexpr const char* kDemoProfile = BMEDIT_SOURCE_DIR "/examples/demo-game/userdata/USERS.DAT";

std::vector<uint8_t> DemoProfile() {
  std::vector<uint8_t> bytes;
  EXPECT_TRUE(TestSupport::ReadWholeFile(kDemoProfile, bytes)) << kDemoProfile;
  return bytes;
}

TEST(DemoGame, EverySettingIsWithinItsFieldsLimits) {
  const std::vector<uint8_t> demo = DemoProfile();
  ASSERT_GE(demo.size(), RecordLayout::kSmallestFile) << "it ends inside the record";
  const Editor::SettingValues settings = RecordLayout::SettingsIn(demo);
  for (size_t i = 0; i < Editor::kSettingCount; ++i) {
    const Editor::SettingRow& field = Editor::kSettings[i];
    const std::string label(field.label.chars, field.label.length);
    EXPECT_GE(settings.values[i], field.lower) << label;
    EXPECT_LE(settings.values[i], field.upper) << label;
  }
}

TEST(DemoGame, EscSavesIt) {
  const std::vector<uint8_t> demo = DemoProfile();
  ASSERT_GE(demo.size(), RecordLayout::kSmallestFile);
  TestSupport::GameDir game;
  game.MakeDirectory("userdata");
  game.WriteFile("userdata/USERS.DAT", demo);
  game.Enter();
  SimPc::PowerOn();
  SimPc::PushCharacter(27);
  const SimPc::RunEnd end = SimPc::RunInChild(&Editor::RunProgram);
  ASSERT_TRUE(end.ended) << "the form did not let go on Esc";
  EXPECT_EQ(SimPc::Machine().exit_status, 0);
  char row[81];
  SimPc::RowText(SimPc::VisibleMemory(), SimPc::Machine().cursor.row, row);
  EXPECT_EQ(std::string(row).rfind("SaveGame successfully updated, enjoy!", 0), 0u) << row;
  EXPECT_EQ(game.ReadFile("userdata/USERS.DAT"),
            RecordLayout::Saved(demo, RecordLayout::SettingsIn(demo)));
}

}  // namespace
