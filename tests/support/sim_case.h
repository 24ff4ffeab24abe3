// Running a whole-program case on the simulated PC: the machine prepared as the case says,
// and the program run in a game directory.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <string>

#include "platform/sim/sim_pc.h"
#include "tests/support/case_table.h"

namespace SimCase {

// Powers the PC on in `video_mode` with the case's DOS screen and cursor, and the first
// `key_count` keys of the case typed ahead.
void PrepareMachine(const CaseTable::Case& game_case, size_t key_count, uint8_t video_mode = 3);

// Runs the whole program with `game_directory` as the current directory, in a child.
SimPc::RunEnd RunProgramIn(const std::string& game_directory);

}  // namespace SimCase
