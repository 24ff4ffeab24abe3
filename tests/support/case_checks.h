// The checks of the whole-program case table that read the display: the screen's text and
// attributes, the cursor's place and shape. Every runner fills a ScreenSeen from whatever it
// watches (the simulated PC's memory, DOS's display, a terminal's pane) and asks
// ScreenCheckHolds; the checks only a runner can make (files, stamps, tones, output, exit
// status) stay with the runner.
#pragma once

#include <gtest/gtest.h>
#include <stdint.h>

#include <string>
#include <vector>

#include "tests/support/case_table.h"

namespace CaseChecks {

constexpr int kRows = 25;
constexpr int kColumns = 80;
constexpr int kScreenBytes = kRows * kColumns * 2;

// What a runner saw of the display at one moment.
struct ScreenSeen {
  uint8_t screen[kScreenBytes] = {};  // character, then attribute, per cell, row by row
  int cursor_row = 0;
  int cursor_column = 0;
  int cursor_start_line = 0;
  int cursor_end_line = 0;
};

// The checks that ScreenCheckHolds answers: row, text, attr, cursor and shape.
bool IsScreenCheck(CaseTable::CheckKind kind);

// Whether `check` (one IsScreenCheck names) holds on `seen`; on failure, what differs, with
// the row and column. EXPECT_TRUE it, or poll it while the display settles.
testing::AssertionResult ScreenCheckHolds(const CaseTable::Check& check, const ScreenSeen& seen);

// Row `row` of a screen image as its 80 characters; character 0 shows as a blank.
std::string RowOf(const uint8_t* screen, int row);

// Bytes as hexadecimal, 16 to a line with the offset of each line's first, for messages.
std::string HexBytes(const std::vector<uint8_t>& bytes);

// Expects the profile file in `game_directory` to hold what the bytes check `check` names.
void ExpectProfileBytes(const CaseTable::Case& game_case, const CaseTable::Check& check,
                        const std::string& game_directory);

}  // namespace CaseChecks
