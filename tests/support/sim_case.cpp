/*
 * Sets the simulated PC up from a case and runs the editor in a real directory. RunProgramIn
 * prepares nothing itself, so PrepareMachine comes first.
 */
#include "tests/support/sim_case.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "editor/editor.h"

namespace SimCase {

void PrepareMachine(const CaseTable::Case& game_case, size_t key_count, uint8_t video_mode) {
  SimPc::PowerOn();
  SimPc::Machine().video_mode = video_mode;
  uint8_t* screen = SimPc::VisibleMemory();
  for (size_t row = 0; row < 25 && game_case.dos_screen_given; ++row) {
    for (size_t column = 0; column < 80; ++column) {
      // A cell is two bytes, character then attribute: row 1, column 2 is byte 164. The attribute
      // stays as PowerOn left it.
      screen[(row * 80 + column) * 2] = static_cast<uint8_t>(game_case.dos_rows[row][column]);
    }
  }
  SimPc::Machine().cursor.row = static_cast<uint8_t>(game_case.dos_cursor_row);
  SimPc::Machine().cursor.column = static_cast<uint8_t>(game_case.dos_cursor_column);
  // A key_count beyond the case's keys types them all.
  for (size_t i = 0; i < key_count && i < game_case.keys.size(); ++i) {
    const CaseTable::Key& key = game_case.keys[i];
    if (key.is_break) {
      SimPc::PushBreak();
    } else {
      SimPc::PushKeyWord(key.key_word);
    }
  }
}

SimPc::RunEnd RunProgramIn(const std::string& game_directory) {
  char previous[4096];
  if (getcwd(previous, sizeof previous) == nullptr || chdir(game_directory.c_str()) != 0) {
    ADD_FAILURE() << "cannot enter the game directory " << game_directory;
    return SimPc::RunEnd{};
  }
  const SimPc::RunEnd end = SimPc::RunInChild(&Editor::RunProgram);
  // This process changed directory too, so later tests would otherwise start in the game
  // directory.
  EXPECT_EQ(chdir(previous), 0);
  return end;
}

}  // namespace SimCase
