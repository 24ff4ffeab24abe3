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

// The file changed under the editor (the check fails at the save and again at the close):
// nothing is written, no stamp is put back, and the result line says it was not saved.
TEST(SaveFailureTest, AFileChangedSinceTheOpenIsNeitherWrittenNorStamped) {
  TestSupport::GameDir game;
  game.WriteProfile(SmallestProfile());
  game.Enter();
  SimPc::PowerOn();
  SimPc::PushCharacter('\b');
  SimPc::PushCharacter('9');
  SimPc::PushCharacter(27);
  SimPc::InjectFileFault(SimPc::kServiceCheckUnchanged, 0, 116);
  SimPc::InjectFileFault(SimPc::kServiceCheckUnchanged, 0, 116);
  const SimPc::RunEnd end = SimPc::RunInChild(&Editor::RunProgram);
  ASSERT_TRUE(end.ended);
  EXPECT_EQ(SimPc::Machine().exit_status, 0);
  EXPECT_EQ(ResultLine(), "\"userdata\\users.dat\" can't be written to disk...");
  EXPECT_EQ(SimPc::Machine().service_calls[SimPc::kServiceWrite], 0U);
  EXPECT_EQ(SimPc::Machine().service_calls[SimPc::kServiceSetStamp], 0U);
  EXPECT_EQ(game.ReadProfile(), SmallestProfile());
}

}  // namespace
