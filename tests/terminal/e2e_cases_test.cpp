// The whole-program case table, run by build/bmedit in tmux: the keys typed as a terminal
// sends them, the checks read from the pane.
//
// What a terminal cannot show is not checked here (the simulated PC's run checks it):
// attributes (the screen writer's suite compares colours), the cursor's shape (tmux does
// not report it), the tone log's timing, and cases that start on a given DOS screen (the
// terminal program's display starts blank). After the end the pane shows what the program
// printed: on a normal end the display's rows up to the cursor's, so the cursor stands one
// row below the result line; otherwise the standard output.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/terminal_protocol/cp437.h"
#include "tests/support/case_checks.h"
#include "tests/support/case_table.h"
#include "tests/support/game_dir.h"
#include "tests/terminal/terminal_run.h"

namespace {

using CaseTable::Case;
using CaseTable::Check;
using CaseTable::CheckKind;

constexpr const char* kCaseFile = BMEDIT_SOURCE_DIR "/tests/cases/program_cases.txt";

// ---- Keys as a terminal sends them -----------------------------------------------------------

// xterm's sequences for the PC's extended keys, by scan code: the plain key, then with
// Shift, Ctrl and Alt (modifier parameters 2, 5 and 3).
struct ExtendedRow {
  uint8_t scan[4];
  const char* plain;
  const char* modified_format;  // %d: the modifier parameter
};
constexpr ExtendedRow kExtendedRows[] = {
    {{71, 71, 119, 151}, "\x1b[H", "\x1b[1;%dH"},
    {{72, 72, 141, 152}, "\x1b[A", "\x1b[1;%dA"},
    {{73, 73, 132, 153}, "\x1b[5~", "\x1b[5;%d~"},
    {{75, 75, 115, 155}, "\x1b[D", "\x1b[1;%dD"},
    {{77, 77, 116, 157}, "\x1b[C", "\x1b[1;%dC"},
    {{79, 79, 117, 159}, "\x1b[F", "\x1b[1;%dF"},
    {{80, 80, 145, 160}, "\x1b[B", "\x1b[1;%dB"},
    {{81, 81, 118, 161}, "\x1b[6~", "\x1b[6;%d~"},
    {{82, 82, 146, 162}, "\x1b[2~", "\x1b[2;%d~"},
    {{83, 83, 147, 163}, "\x1b[3~", "\x1b[3;%d~"},
    {{59, 84, 94, 104}, "\x1bOP", "\x1b[1;%dP"},
    {{60, 85, 95, 105}, "\x1bOQ", "\x1b[1;%dQ"},
    {{61, 86, 96, 106}, "\x1bOR", "\x1b[1;%dR"},
    {{62, 87, 97, 107}, "\x1bOS", "\x1b[1;%dS"},
    {{63, 88, 98, 108}, "\x1b[15~", "\x1b[15;%d~"},
    {{64, 89, 99, 109}, "\x1b[17~", "\x1b[17;%d~"},
    {{65, 90, 100, 110}, "\x1b[18~", "\x1b[18;%d~"},
    {{66, 91, 101, 111}, "\x1b[19~", "\x1b[19;%d~"},
    {{67, 92, 102, 112}, "\x1b[20~", "\x1b[20;%d~"},
    {{68, 93, 103, 113}, "\x1b[21~", "\x1b[21;%d~"},
    {{133, 135, 137, 139}, "\x1b[23~", "\x1b[23;%d~"},
    {{134, 136, 138, 140}, "\x1b[24~", "\x1b[24;%d~"},
};
constexpr int kModifierParameter[4] = {1, 2, 5, 3};

// The letter keys' scan codes, for Alt with a letter (Esc, then the letter).
constexpr char kLettersByScan[] = "qwertyuiop\0\0\0\0asdfghjkl\0\0\0\0\0zxcvbnm";
constexpr uint8_t kFirstLetterScan = 0x10;

std::string Utf8(uint32_t point) {
  std::string text;
  if (point < 0x80) {
    text += static_cast<char>(point);
  } else if (point < 0x800) {
    text += static_cast<char>(0xC0 | (point >> 6));
    text += static_cast<char>(0x80 | (point & 0x3F));
  } else {
    text += static_cast<char>(0xE0 | (point >> 12));
    text += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
    text += static_cast<char>(0x80 | (point & 0x3F));
  }
  return text;
}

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
    bytes = Utf8(Cp437::ToUnicode(character));  // Code-n: the glyph typed as a character
  } else if (character != 0 && scan == 0) {
    // Codes below 32 come from the control keys only (their glyphs typed are characters that
    // beep), and 28 from none: that byte is the break key.
    if (character == 0x1C) return false;
    bytes = std::string(1, static_cast<char>(character));
  } else if (character != 0) {
    bytes = std::string(1, static_cast<char>(character));
  } else {
    for (const ExtendedRow& row : kExtendedRows) {
      for (int modifier = 0; modifier < 4; ++modifier) {
        if (row.scan[modifier] != scan) continue;
        char text[32];
        snprintf(text, sizeof text, row.modified_format, kModifierParameter[modifier]);
        bytes = modifier == 0 ? row.plain : text;
        return true;
      }
    }
    const size_t letter = static_cast<size_t>(scan - kFirstLetterScan);
    if (scan < kFirstLetterScan || letter >= sizeof kLettersByScan - 1) return false;
    if (kLettersByScan[letter] == '\0') return false;
    bytes = std::string("\x1b") + kLettersByScan[letter];
  }
  return true;
}

// ---- Reading the pane ------------------------------------------------------------------------

std::vector<uint32_t> CodePoints(const std::string& text) {
  std::vector<uint32_t> points;
  for (size_t i = 0; i < text.size();) {
    const unsigned char lead = static_cast<unsigned char>(text[i]);
    const size_t size = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    uint32_t point = size == 1 ? lead : lead & (0x3F >> (size - 1));
    for (size_t k = 1; k < size && i + k < text.size(); ++k) {
      point = (point << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    }
    points.push_back(point);
    i += size;
  }
  return points;
}

// The pane as the PC's display: each glyph as its code page 437 character ("?" for one it
// has not), no attributes, the cursor where tmux has it. Its shape is unknown.
CaseChecks::ScreenSeen PaneSeen(E2e::ProgramRun& run) {
  CaseChecks::ScreenSeen seen;
  const std::vector<std::string> rows = run.tmux().Rows();
  for (int row = 0; row < CaseChecks::kRows; ++row) {
    const std::vector<uint32_t> points = row < static_cast<int>(rows.size())
                                             ? CodePoints(rows[static_cast<size_t>(row)])
                                             : std::vector<uint32_t>();
    for (size_t column = 0; column < size_t{CaseChecks::kColumns}; ++column) {
      uint8_t code = ' ';
      if (column < points.size() && !Cp437::FromUnicode(points[column], code)) code = '?';
      seen.screen[(static_cast<size_t>(row) * CaseChecks::kColumns + column) * 2] = code;
    }
  }
  const E2e::PaneState state = run.tmux().State();
  seen.cursor_row = state.cursor_y;
  seen.cursor_column = state.cursor_x;
  return seen;
}

// Whether the check holds on the pane. `ended`: the program has ended normally and the pane
// shows the console it printed.
testing::AssertionResult Holds(const Check& check, const CaseChecks::ScreenSeen& seen,
                               E2e::ProgramRun& run, bool ended) {
  if (check.kind == CheckKind::kBeeps) {
    const int bells = run.tmux().Bells();
    if (bells == check.count) return testing::AssertionSuccess();
    return testing::AssertionFailure() << bells << " bells, expected " << check.count;
  }
  if (check.kind == CheckKind::kCursor && ended) {
    // The console's cursor stands at the start of the row below the last printed one.
    CaseTable::Check below = check;
    below.first = check.first + 1;
    below.second = 0;
    return CaseChecks::ScreenCheckHolds(below, seen);
  }
  return CaseChecks::ScreenCheckHolds(check, seen);
}

// Attributes and the cursor's shape are not visible on a terminal.
bool Visible(const Check& check) {
  return check.kind == CheckKind::kRow || check.kind == CheckKind::kText ||
         check.kind == CheckKind::kCursor || check.kind == CheckKind::kBeeps;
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
  {
    E2e::ProgramRun run(directory);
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
        if (Visible(check)) checks.push_back(&check);
      }
      run.WaitUntil([&] {
        const CaseChecks::ScreenSeen seen = PaneSeen(run);
        for (const Check* check : checks) {
          if (!Holds(*check, seen, run, ended)) return false;
        }
        return true;
      });
      const CaseChecks::ScreenSeen seen = PaneSeen(run);
      for (const Check* check : checks) {
        SCOPED_TRACE(std::string(kCaseFile) + ":" + std::to_string(check->line));
        EXPECT_TRUE(Holds(*check, seen, run, ended));
      }
      if (!ended) continue;
      EXPECT_EQ(run.SttyAfter(), run.SttyBefore());
      EXPECT_FALSE(run.tmux().State().alternate_screen);
      for (const Check& check : checkpoint.checks) {
        SCOPED_TRACE(std::string(kCaseFile) + ":" + std::to_string(check.line));
        if (check.kind == CheckKind::kExit) {
          EXPECT_EQ(exit_status, check.count) << "exit status";
        } else if (check.kind == CheckKind::kBytes) {
          CaseChecks::ExpectProfileBytes(game_case, check, directory);
        } else if (check.kind == CheckKind::kStamp) {
          EXPECT_EQ(CaseTable::CheckStampKept(directory), "");
        } else if (check.kind == CheckKind::kStdout && exit_status != 0) {
          // Printed on the console once the terminal is restored, one line per line end.
          std::string text = check.text;
          int row = 0;
          for (size_t end; (end = text.find("\r\n")) != std::string::npos; ++row) {
            EXPECT_EQ(run.Row(row), text.substr(0, end)) << "standard output, row " << row;
            text.erase(0, end + 2);
          }
        }
      }
    }
  }
  TestSupport::RemoveDirectoryTree(directory);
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
