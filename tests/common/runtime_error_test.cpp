/*
 * Stops a child run of the simulated PC with a runtime error and checks the exit status, the line
 * on standard output, the first screen row and the cursor.
 */
#include "common/runtime_error.h"

#include <gtest/gtest.h>

#include "platform/sim/sim_pc.h"

namespace {

// The lambda given to RunInChild captures nothing, so each case reaches it through these two
// globals, set before the run.
CodeLocation g_where;
uint16_t g_number;

TEST(RuntimeErrorTest, PrintsThreeDecimalDigitsAndUpperCaseHexThenEndsWithTheNumber) {
  struct Case {
    uint16_t number;
    CodeLocation where;
    const char* line;
  };
  const Case cases[] = {
      {2, {0x0005, 0x00AB}, "Runtime error 002 at 0005:00AB.\r\n"},
      {100, {0x0005, 0x0003}, "Runtime error 100 at 0005:0003.\r\n"},
      {203, {0xBEEF, 0xF00D}, "Runtime error 203 at BEEF:F00D.\r\n"},
  };
  for (const Case& c : cases) {
    SimPc::PowerOn();
    g_number = c.number;
    g_where = c.where;
    const SimPc::RunEnd end = SimPc::RunInChild([] { StopWithRuntimeError(g_number, g_where); });
    ASSERT_TRUE(end.ended);
    EXPECT_EQ(SimPc::Machine().exit_status, c.number);
    EXPECT_STREQ(SimPc::Machine().stdout_text, c.line);
    // Standard output shows at the cursor, as DOS prints it.
    char row[81];
    SimPc::RowText(SimPc::VisibleMemory(), 0, row);
    // The message takes 31 cells without its CR LF, and cell 32 must still be blank.
    EXPECT_EQ(std::string(row).substr(0, 32), std::string(c.line).substr(0, 31) + " ");
    EXPECT_EQ(SimPc::Machine().cursor.row, 1);
  }
}

}  // namespace
