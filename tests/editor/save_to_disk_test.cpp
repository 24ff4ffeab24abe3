// "Successfully updated" only once the bytes are on the disk: the close flushes the file
// first, and a disk that refuses the data makes the save a failure.
#include <errno.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/editor.h"
#include "platform/sim/sim_pc.h"
#include "tests/support/game_dir.h"
#include "tests/support/record_layout.h"

namespace {

std::string ResultLine() {
  char row[81];
  SimPc::RowText(SimPc::VisibleMemory(), SimPc::Machine().cursor.row, row);
  std::string line = row;
  return line.substr(0, line.find_last_not_of(' ') + 1);
}

TEST(SaveToDiskTest, TheSaveIsFlushedAndAFailedFlushIsNoSuccess) {
  struct Case {
    const char* name;
    bool refuse;  // the disk refuses the data at the flush
    const char* line;
  };
  const Case cases[] = {
      {"flushed", false, "SaveGame successfully updated, enjoy!"},
      {"refused", true, "\"userdata\\users.dat\" can't be written to disk..."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestSupport::GameDir game;
    game.WriteProfile(std::vector<uint8_t>(RecordLayout::kSmallestFile, 4));
    game.Enter();
    SimPc::PowerOn();
    SimPc::PushCharacter('\b');
    SimPc::PushCharacter('9');
    SimPc::PushCharacter(27);
    if (c.refuse) SimPc::InjectFileFault(SimPc::kServiceFlush, 0, EIO);
    const SimPc::RunEnd end = SimPc::RunInChild(&Editor::RunProgram);
    ASSERT_TRUE(end.ended);
    EXPECT_EQ(SimPc::Machine().exit_status, 0);
    EXPECT_EQ(ResultLine(), c.line);
    EXPECT_EQ(SimPc::Machine().service_calls[SimPc::kServiceFlush], 1U);
    EXPECT_EQ(SimPc::Machine().service_calls[SimPc::kServiceClose], 1U);
    EXPECT_EQ(game.ReadProfile()[29], 8);  // the bytes were handed over either way
  }
}

}  // namespace
