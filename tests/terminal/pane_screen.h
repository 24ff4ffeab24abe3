// A tmux pane read as the PC's display, for the suites that compare a terminal's run of a
// case with the simulated PC's.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "tests/support/case_checks.h"
#include "tests/support/case_table.h"
#include "tests/terminal/terminal_run.h"

namespace PaneScreen {

// The pane's cells as code page 437 characters ("?" for a glyph the code page has not),
// without attributes, and the cursor where tmux has it. Its shape is unknown.
CaseChecks::ScreenSeen Seen(E2e::ProgramRun& run);

// Whether a pane can show what `check` looks at: attributes and the cursor's shape it cannot.
bool Observable(const CaseTable::Check& check);
// Whether `check` holds on the pane. `ended`: the program has ended normally and the pane
// shows the console it printed, with the console's cursor below the last printed row.
testing::AssertionResult Holds(const CaseTable::Check& check, const CaseChecks::ScreenSeen& seen,
                               E2e::ProgramRun& run, bool ended);
// The checks of `checkpoint` that look past the end, after the program in `directory` ended
// with `exit_status`: the status, the file's bytes and stamp, and after an abnormal end the
// standard output printed on the console, one row per line end.
void ExpectAfterTheEnd(const CaseTable::Case& game_case, const CaseTable::Checkpoint& checkpoint,
                       const std::string& directory, int exit_status, E2e::ProgramRun& run);

}  // namespace PaneScreen
