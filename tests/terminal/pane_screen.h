// A tmux pane read as the PC's display, for the suites that compare a terminal's run of a
// case with the simulated PC's.
#pragma once

#include "tests/support/case_checks.h"
#include "tests/terminal/terminal_run.h"

namespace PaneScreen {

// The pane's cells as code page 437 characters ("?" for a glyph the code page has not),
// without attributes, and the cursor where tmux has it. Its shape is unknown.
CaseChecks::ScreenSeen Seen(E2e::ProgramRun& run);

}  // namespace PaneScreen
