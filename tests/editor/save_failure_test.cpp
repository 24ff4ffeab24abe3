// A save whose bytes may not have reached the disk is never reported as a success.
#include <gtest/gtest.h>

#include <string>

#include "editor/editor.h"
#include "platform/sim/sim_pc.h"
#include "tests/support/game_dir.h"
#include "tests/support/record_layout.h"

namespace {

// The smallest file that holds the record, every byte 4: the form opens on Mission 5, within
// its limits, so that Esc saves.
std::vector<uint8_t> SmallestProfile() {
  return std::vector<uint8_t>(RecordLayout::kSmallestFile, 4);
}

std::string ResultLine() {
  char row[81];
  SimPc::RowText(SimPc::VisibleMemory(), SimPc::Machine().cursor.row, row);
  std::string line = row;
  return line.substr(0, line.find_last_not_of(' ') + 1);
}

TEST(SaveFailureTest, AFailedCloseAfterSavingReplacesTheSuccessMessage) {
  struct Case {
    uint8_t key;
    const char* line;
  };
  const Case cases[] = {{27, "\"userdata\\users.dat\" can't be written to disk..."},
                        {3, "Changes were aborted..."}};
  for (const Case& c : cases) {
    TestSupport::GameDir game;
    game.WriteProfile(SmallestProfile());
    game.Enter();
    SimPc::PowerOn();
    SimPc::PushCharacter(c.key);
    SimPc::InjectFileFault(SimPc::kServiceClose, 0, 5);
    const SimPc::RunEnd end = SimPc::RunInChild(&Editor::RunProgram);
    ASSERT_TRUE(end.ended);
    EXPECT_EQ(SimPc::Machine().exit_status, 0);
    EXPECT_EQ(ResultLine(), c.line);
  }
}

// The file changed under the editor (the check before the save fails): nothing is written,
// the file keeps its stamp, and the result line says it was not saved.
TEST(SaveFailureTest, AFileChangedSinceTheOpenIsNotWrittenAndKeepsItsStamp) {
  constexpr TestSupport::FileTime kStamp{784042930, 5};
  TestSupport::GameDir game;
  game.WriteProfile(SmallestProfile());
  game.SetModificationTime(TestSupport::kProfileFile, kStamp);
  game.Enter();
  SimPc::PowerOn();
  SimPc::PushCharacter('\b');
  SimPc::PushCharacter('9');
  SimPc::PushCharacter(27);
  SimPc::InjectFileFault(SimPc::kServiceCheckUnchanged, 0, 116);
  const SimPc::RunEnd end = SimPc::RunInChild(&Editor::RunProgram);
  ASSERT_TRUE(end.ended);
  EXPECT_EQ(SimPc::Machine().exit_status, 0);
  EXPECT_EQ(ResultLine(), "\"userdata\\users.dat\" can't be written to disk...");
  EXPECT_EQ(SimPc::Machine().service_calls[SimPc::kServiceCheckUnchanged], 1U);
  EXPECT_EQ(SimPc::Machine().service_calls[SimPc::kServiceWrite], 0U);
  EXPECT_EQ(game.ReadProfile(), SmallestProfile());
  EXPECT_EQ(game.ModificationTime(TestSupport::kProfileFile), kStamp);
}

}  // namespace
