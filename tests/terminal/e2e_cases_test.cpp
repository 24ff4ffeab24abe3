// The whole-program case table, run by build/bmedit in tmux: the keys typed as a terminal
// sends them, the checks read from the pane.
//
// What a terminal cannot show is not checked here (the simulated PC's run checks it):
// attributes (the screen writer's suite compares colours), the cursor's shape (tmux does
// not report it), the tone log's timing, and cases that start on a given DOS screen (the
// terminal program's display starts blank). After the end the pane shows what the program
// printed: on a normal end the display's rows up to the cursor's, so the cursor stands one
// row below the result line; otherwise the standard output. Standard error goes to a file,
// so that the pane shows what the case table says: it holds nothing, or after a run that found
// no save file the line that says where it looked.
#include <gtest/gtest.h>
#include <limits.h>
#include <stdlib.h>

#include <map>
#include <string>
#include <vector>

#include "editor/save_record.h"
#include "platform/shared/pc/cp437.h"
#include "tests/support/case_checks.h"
#include "tests/support/case_table.h"
#include "tests/support/game_dir.h"
#include "tests/terminal/pane_screen.h"
#include "tests/terminal/terminal_run.h"
#include "tests/terminal/typed_keys.h"

namespace {

using CaseTable::Case;
using CaseTable::Check;
using CaseTable::CheckKind;

constexpr const char* kCaseFile = BMEDIT_SOURCE_DIR "/tests/cases/program_cases.txt";

// ---- Keys as a terminal sends them -----------------------------------------------------------

// The bytes a terminal sends for `key`; false when no terminal sends it.
bool TerminalBytes(const CaseTable::Key& key, std::string& bytes) {
  if (key.is_break) {
    bytes = "\x1c";
    return true;
  }
  const uint8_t character = static_cast<uint8_t>(key.key_word & 0xFF);
  const uint8_t scan = static_cast<uint8_t>(key.key_word >> 8);
  if (character == 0x08) {
    bytes = "\x7f";  // Backspace as most terminals send it
  } else if (character >= 0x20 && scan == 0) {
    bytes = TypedKeys::Utf8(Cp437::ToUnicode(character));  // Code-n: the glyph typed as a character
  } else if (character != 0 && scan == 0) {
    // Codes below 32 come from the control keys only (their glyphs typed are characters that
    // beep), and 28 from none: that byte is the break key.
    if (character == 0x1C) return false;
    bytes = std::string(1, static_cast<char>(character));
  } else if (character != 0) {
    bytes = std::string(1, static_cast<char>(character));
  } else {
    return TypedKeys::ExtendedKeyBytes(scan, bytes);
  }
  return true;
}

std::vector<Case> LoadCases() {
  const CaseTable::LoadResult loaded = CaseTable::LoadCaseFile(kCaseFile);
  if (!loaded.error.empty()) {
    ADD_FAILURE() << loaded.error;
    return {};
  }
  return loaded.cases;
}

class ProgramCaseTest : public testing::TestWithParam<Case> {};

}  // namespace

namespace CaseTable {
// GoogleTest names a failing case by this instead of its bytes.
void PrintTo(const Case& game_case, std::ostream* out) { *out << game_case.name; }
}  // namespace CaseTable

namespace {

void SendKeys(E2e::ProgramRun& run, const std::vector<CaseTable::Key>& keys, size_t from,
              size_t to) {
  std::string pending;
  auto flush = [&] {
    if (!pending.empty()) run.tmux().SendBytes(pending);
    pending.clear();
  };
  for (size_t i = from; i < to; ++i) {
    std::string bytes;
    ASSERT_TRUE(TerminalBytes(keys[i], bytes)) << keys[i].name;
    // The keys before a break are read first (the break wins at the next read); an Esc
    // waits out the Esc delay before the next key, as a typist would.
    if (keys[i].is_break) {
      flush();
      run.WaitUntil([] { return false; }, 200);
    }
    pending += bytes;
    if (bytes == "\x1b") {
      flush();
      run.WaitUntil([] { return false; }, 300);
    }
  }
  flush();
}

// After the end: on standard error the one line of reason of a run that ended without a
// save, and nothing else: where a run found no save file, the directory it looked in; a
// read-only file; a file too short to be a save (the runtime error 100).
void ExpectStandardError(const std::string& error_file, const std::string& directory,
                         const Case& game_case, int exit_status, E2e::ProgramRun& run) {
  bool not_found = false;
  for (const std::string& row : run.tmux().Rows()) {
    not_found = not_found || row == "\"userdata\\users.dat\" not found, aborting...";
  }
  char looked_in[PATH_MAX];
  ASSERT_NE(realpath(directory.c_str(), looked_in), nullptr);
  const std::string file = std::string(looked_in) + "/userdata/users.dat";
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(TestSupport::ReadWholeFile(error_file, bytes));
  std::string expected;
  std::vector<uint8_t> profile;
  if (not_found) {
    expected = "bmedit: looked for userdata/users.dat in " + std::string(looked_in) +
               "; start bmedit in the game's directory, or name it: bmedit GAME_DIR\n";
  } else if (game_case.profile.read_only) {
    expected = "bmedit: " + file +
               " is read-only: allow writing to it (chmod u+w), then start bmedit again\n";
  } else if (exit_status == 100 && TestSupport::ReadWholeFile(file, profile) &&
             profile.size() < static_cast<size_t>(Editor::kRecordEnd)) {
    expected = "bmedit: " + file + " holds " + std::to_string(profile.size()) +
               " bytes: too few for a Blastmoor save file, whose settings are among its first " +
               std::to_string(Editor::kRecordEnd) + " bytes\n";
  }
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), expected);
}

TEST_P(ProgramCaseTest, RunsInTmuxAsOnTheSimulatedPc) {
  const Case& game_case = GetParam();
  if (game_case.dos_screen_given) GTEST_SKIP() << "the terminal's display starts blank";
  for (const CaseTable::Key& key : game_case.keys) {
    std::string bytes;
    if (!TerminalBytes(key, bytes)) GTEST_SKIP() << "no terminal sends " << key.name;
  }
  const std::string directory = TestSupport::MakeScratchDirectory();
  const std::string built = CaseTable::BuildGameDirectory(game_case, directory);
  ASSERT_EQ(built, "");
  const std::string error_directory = TestSupport::MakeScratchDirectory();
  const std::string error_file = error_directory + "/stderr.txt";
  {
    E2e::RunOptions options;
    options.suffix = "2> '" + error_file + "'";
    E2e::ProgramRun run(directory, options);
    size_t typed = 0;
    for (const CaseTable::Checkpoint& checkpoint : game_case.checkpoints) {
      SCOPED_TRACE(std::string(kCaseFile) + ":" + std::to_string(checkpoint.line) +
                   (checkpoint.moment == CaseTable::Moment::kEnded ? ": ended" : ": waiting"));
      const bool ended = checkpoint.moment == CaseTable::Moment::kEnded;
      if (typed == 0 && checkpoint.key_count > 0) {
        // The form is up before the first key.
        ASSERT_TRUE(run.WaitUntil([&] { return run.tmux().State().alternate_screen; }));
        run.WaitUntil([&] { return run.Row(11).find("Higher Limit") != std::string::npos; });
      }
      SendKeys(run, game_case.keys, typed, checkpoint.key_count);
      typed = checkpoint.key_count;
      if (ended) {
        ASSERT_TRUE(run.WaitForEnd()) << "the program did not end";
      }
      const int exit_status = ended ? run.ExitStatus() : -1;
      std::vector<const Check*> checks;
      for (const Check& check : checkpoint.checks) {
        // After an abnormal end the display was never printed; standard output was.
        if (ended && exit_status != 0 && check.kind != CheckKind::kBeeps) continue;
        if (PaneScreen::Observable(check)) checks.push_back(&check);
      }
      run.WaitUntil([&] {
        const CaseChecks::ScreenSeen seen = PaneScreen::Seen(run);
        for (const Check* check : checks) {
          if (!PaneScreen::Holds(*check, seen, run, ended)) return false;
        }
        return true;
      });
      const CaseChecks::ScreenSeen seen = PaneScreen::Seen(run);
      for (const Check* check : checks) {
        SCOPED_TRACE(std::string(kCaseFile) + ":" + std::to_string(check->line));
        EXPECT_TRUE(PaneScreen::Holds(*check, seen, run, ended));
      }
      if (!ended) continue;
      EXPECT_EQ(run.SttyAfter(), run.SttyBefore());
      EXPECT_FALSE(run.tmux().State().alternate_screen);
      PaneScreen::ExpectAfterTheEnd(game_case, checkpoint, directory, exit_status, run);
      ExpectStandardError(error_file, directory, game_case, exit_status, run);
    }
  }
  TestSupport::RemoveDirectoryTree(directory);
  TestSupport::RemoveDirectoryTree(error_directory);
}

std::string CaseName(const testing::TestParamInfo<Case>& info) {
  std::string name = info.param.name;
  for (char& ch : name) {
    if (ch == '-') ch = '_';
  }
  return name;
}

INSTANTIATE_TEST_SUITE_P(ProgramCases, ProgramCaseTest, testing::ValuesIn(LoadCases()), CaseName);

}  // namespace
