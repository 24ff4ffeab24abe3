// Another program changes the save file while the form is up (the simulated PC's other
// program, which no lock keeps out): whatever data it changed, its bytes and its stamp stay;
// what changes no data saves (tests/platform/shared/posix_files/changed_file_test.cpp).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "editor/editor.h"
#include "platform/sim/sim_pc.h"
#include "tests/support/game_dir.h"
#include "tests/support/record_layout.h"

namespace {

using TestSupport::FileTime;

constexpr FileTime kBeforeOpen{784042930, 123456789};
constexpr FileTime kOthersStamp{1700000000, 5};
constexpr const char* kNotWritten = "\"userdata\\users.dat\" can't be written to disk...";
constexpr const char* kAborted = "Changes were aborted...";
constexpr uint8_t kEsc = 27;
constexpr uint8_t kCtrlC = 3;
constexpr uint8_t kDown = 80;  // scan code

std::string ResultLine() {
  char row[81];
  SimPc::RowText(SimPc::VisibleMemory(), SimPc::Machine().cursor.row, row);
  std::string line = row;
  return line.substr(0, line.find_last_not_of(' ') + 1);
}

SimPc::OtherProgramChange Change(std::vector<std::pair<uint32_t, uint8_t>> pokes) {
  SimPc::OtherProgramChange change{};
  std::strcpy(change.path, TestSupport::kProfileFile);
  for (const auto& [offset, value] : pokes) {
    change.offsets[change.poke_count] = offset;
    change.values[change.poke_count++] = value;
  }
  change.stamp_seconds = kOthersStamp.seconds;
  change.stamp_nanoseconds = kOthersStamp.nanoseconds;
  return change;
}

TEST(ChangedUnderEditorTest, WhatAnotherProgramLeftStaysWithItsStamp) {
  struct Case {
    const char* name;
    std::vector<std::pair<uint32_t, uint8_t>> pokes;  // none: the file is only touched
    uint8_t last_key;
    const char* line;
  };
  const Case cases[] = {
      // The same length, so neither size nor name shows it: the bytes do.
      {"rewritten with the same size, then saved", {{29, 11}, {43, 200}}, kEsc, kNotWritten},
      {"rewritten with the same size, then aborted", {{29, 11}, {43, 200}}, kCtrlC, kAborted},
      {"only touched, then aborted", {}, kCtrlC, kAborted},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestSupport::GameDir game;
    game.WriteProfile(std::vector<uint8_t>(RecordLayout::kSmallestFile, 4));
    game.SetModificationTime(TestSupport::kProfileFile, kBeforeOpen);
    game.Enter();
    SimPc::PowerOn();
    SimPc::PushOtherProgramChange(Change(c.pokes));
    SimPc::PushExtended(kDown);
    SimPc::PushCharacter('\b');
    SimPc::PushCharacter('7');
    SimPc::PushCharacter(c.last_key);
    const SimPc::RunEnd end = SimPc::RunInChild(&Editor::RunProgram);
    ASSERT_TRUE(end.ended);
    ASSERT_TRUE(SimPc::Machine().other_changes[0].done);
    ASSERT_FALSE(SimPc::Machine().other_changes[0].failed);
    EXPECT_EQ(SimPc::Machine().exit_status, 0);
    EXPECT_EQ(ResultLine(), c.line);
    std::vector<uint8_t> left(RecordLayout::kSmallestFile, 4);
    for (const auto& [offset, value] : c.pokes) left[offset] = value;
    EXPECT_EQ(game.ReadProfile(), left);
    EXPECT_EQ(game.ModificationTime(TestSupport::kProfileFile), kOthersStamp);
    EXPECT_EQ(SimPc::Machine().service_calls[SimPc::kServiceWrite], 0U);
  }
}

// The program's own writes are no other program's: a save of a file left alone keeps the
// stamp from before the open.
TEST(ChangedUnderEditorTest, TheProgramsOwnWritesDoNotCountAsAChange) {
  TestSupport::GameDir game;
  game.WriteProfile(std::vector<uint8_t>(RecordLayout::kSmallestFile, 4));
  game.SetModificationTime(TestSupport::kProfileFile, kBeforeOpen);
  game.Enter();
  SimPc::PowerOn();
  SimPc::PushExtended(kDown);
  SimPc::PushCharacter('\b');
  SimPc::PushCharacter('7');
  SimPc::PushCharacter(kEsc);
  const SimPc::RunEnd end = SimPc::RunInChild(&Editor::RunProgram);
  ASSERT_TRUE(end.ended);
  EXPECT_EQ(ResultLine(), "SaveGame successfully updated, enjoy!");
  EXPECT_EQ(game.ReadProfile()[41], 7);
  EXPECT_EQ(game.ModificationTime(TestSupport::kProfileFile), kBeforeOpen);
}

}  // namespace
