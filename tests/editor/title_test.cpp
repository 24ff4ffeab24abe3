/*
 * Draws the title on a simulated PC, checks all 2000 cells of the visible screen, then finishes
 * the console and checks the title's row in the transcript.
 */
#include <gtest/gtest.h>

#include <string>

#include "console/console_transcript.h"
#include "editor/editor.h"
#include "platform/sim/sim_pc.h"

namespace {

TEST(TitleTest, ShowsTheCentredTitleOnABlankScreenAndAppendsItToTheTranscript) {
  SimPc::PowerOn();
  SimPc::Machine().cursor.row = 7;
  ConsoleTranscript::ConsoleStart(Editor::MainBuffer);
  Editor::ShowTitle();

  // 32 characters, so centring on 80 columns gives (80 - 32) / 2 = 24, the first title column
  // below.
  const std::string title = "Blastmoor v1.0 - SaveGame Editor";
  ASSERT_EQ(Editor::ClosingMessage.length, title.size());
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(Editor::ClosingMessage.chars), title.size()),
            title);
  EXPECT_EQ(ConsoleTranscript::NextRow(), 8);

  const uint8_t* screen = SimPc::VisibleMemory();
  for (int cell = 0; cell < 2000; ++cell) {
    const int x = cell % 80;
    const bool in_title = cell < 80 && x >= 24 && x < 24 + static_cast<int>(title.size());
    // Blank cells must hold character 0, not a space, with attribute 7.
    const uint8_t expected_char =
        in_title ? static_cast<uint8_t>(title[static_cast<size_t>(x - 24)]) : 0;
    ASSERT_EQ(screen[2 * cell], expected_char) << cell;
    ASSERT_EQ(screen[2 * cell + 1], in_title ? 12 : 7) << cell;
  }

  ConsoleTranscript::ConsoleFinish(MakeText(""));
  char row[81];
  SimPc::RowText(SimPc::VisibleMemory(), 7, row);
  // The transcript copy starts at column 0, uncentred.
  EXPECT_EQ(std::string(row).substr(0, title.size() + 1), title + " ");
}

}  // namespace
