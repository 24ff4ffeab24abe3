/*
 * Turns what tmux shows into the screen form the shared case checks take, and judges a case's
 * checks against it. Seen decodes each row's UTF-8 and maps the glyphs to code page 437. Holds
 * passes that snapshot to the shared check, except that bells are asked of tmux directly.
 * ExpectAfterTheEnd handles the checks that need the exit status, the game directory or the final
 * console rows.
 */
#include "tests/terminal/pane_screen.h"

#include <string>
#include <vector>

#include "platform/shared/pc/cp437.h"

namespace PaneScreen {
namespace {

std::vector<uint32_t> CodePoints(const std::string& text) {
  std::vector<uint32_t> points;
  for (size_t i = 0; i < text.size();) {
    const unsigned char lead = static_cast<unsigned char>(text[i]);
    const size_t size = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    // The mask keeps the lead byte's payload bits. For E2 96 92 the size is 3 and the mask 0x0F,
    // so point goes 0x2, 0x96, 0x2592.
    uint32_t point = size == 1 ? lead : lead & (0x3F >> (size - 1));
    // The second bound stops a sequence cut off at the end of the text from reading past it.
    for (size_t k = 1; k < size && i + k < text.size(); ++k) {
      point = (point << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    }
    points.push_back(point);
    i += size;
  }
  return points;
}

}  // namespace

CaseChecks::ScreenSeen Seen(E2e::ProgramRun& run) {
  CaseChecks::ScreenSeen seen;
  const std::vector<std::string> rows = run.tmux().Rows();
  for (int row = 0; row < CaseChecks::kRows; ++row) {
    const std::vector<uint32_t> points = row < static_cast<int>(rows.size())
                                             ? CodePoints(rows[static_cast<size_t>(row)])
                                             : std::vector<uint32_t>();
    for (size_t column = 0; column < size_t{CaseChecks::kColumns}; ++column) {
      uint8_t code = ' ';
      // Columns past the row's text stay blank; only a glyph that is there but has no mapping
      // becomes "?".
      if (column < points.size() && !Cp437::FromUnicode(points[column], code)) code = '?';
      // Cells are two bytes apart and only the first is written: column 3 of row 0 goes to index
      // 6.
      seen.screen[(static_cast<size_t>(row) * CaseChecks::kColumns + column) * 2] = code;
    }
  }
  const E2e::PaneState state = run.tmux().State();
  seen.cursor_row = state.cursor_y;
  seen.cursor_column = state.cursor_x;
  return seen;
}

bool Observable(const CaseTable::Check& check) {
  using CaseTable::CheckKind;
  return check.kind == CheckKind::kRow || check.kind == CheckKind::kText ||
         check.kind == CheckKind::kCursor || check.kind == CheckKind::kBeeps;
}

testing::AssertionResult Holds(const CaseTable::Check& check, const CaseChecks::ScreenSeen& seen,
                               E2e::ProgramRun& run, bool ended) {
  if (check.kind == CaseTable::CheckKind::kBeeps) {
    const int bells = run.tmux().Bells();
    if (bells == check.count) return testing::AssertionSuccess();
    return testing::AssertionFailure() << bells << " bells, expected " << check.count;
  }
  if (check.kind == CaseTable::CheckKind::kCursor && ended) {
    // The expectation moves to the start of the next row: a check with first 4 is tested as 5,
    // with second 0.
    CaseTable::Check below = check;
    below.first = check.first + 1;
    below.second = 0;
    return CaseChecks::ScreenCheckHolds(below, seen);
  }
  return CaseChecks::ScreenCheckHolds(check, seen);
}

void ExpectAfterTheEnd(const CaseTable::Case& game_case, const CaseTable::Checkpoint& checkpoint,
                       const std::string& directory, int exit_status, E2e::ProgramRun& run) {
  using CaseTable::CheckKind;
  for (const CaseTable::Check& check : checkpoint.checks) {
    SCOPED_TRACE(testing::Message() << "case file line " << check.line);
    if (check.kind == CheckKind::kExit) {
      EXPECT_EQ(exit_status, check.count) << "exit status";
    } else if (check.kind == CheckKind::kBytes) {
      CaseChecks::ExpectProfileBytes(game_case, check, directory);
    } else if (check.kind == CheckKind::kStamp) {
      EXPECT_EQ(CaseTable::CheckStampKept(directory), "");
    } else if (check.kind == CheckKind::kBackup) {
      EXPECT_EQ(CaseTable::CheckBackup(game_case, check, directory), "");
    } else if (check.kind == CheckKind::kStdout && exit_status != 0) {
      std::string text = check.text;
      int row = 0;
      // Each pass compares one line and erases it with its CR LF, so "a\r\nb\r\n" checks rows 0
      // and 1. Text after the last CR LF is not compared.
      for (size_t end; (end = text.find("\r\n")) != std::string::npos; ++row) {
        EXPECT_EQ(run.Row(row), text.substr(0, end)) << "standard output, row " << row;
        text.erase(0, end + 2);
      }
    }
  }
}

}  // namespace PaneScreen
