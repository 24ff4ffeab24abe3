// The whole program on the simulated PC, case by case from the case table: each case runs
// in a fresh game directory with its keys typed ahead, once up to every "waiting" moment
// (the run stops when the program asks for a key the script does not have) and once to the
// end.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "editor/editor.h"
#include "editor/save_record.h"
#include "editor/settings_form.h"
#include "platform/sim/sim_pc.h"
#include "tests/support/case_checks.h"
#include "tests/support/case_table.h"
#include "tests/support/game_dir.h"
#include "tests/support/record_layout.h"
#include "tests/support/sim_case.h"

namespace {

using CaseTable::Case;
using CaseTable::Check;
using CaseTable::CheckKind;
using CaseTable::Checkpoint;
using CaseTable::Moment;

// The table's path is built from the source directory, so the tests find it whatever directory
// they are started in. It also opens each trace line of a table case as path:line.
constexpr const char* kCaseFile = BMEDIT_SOURCE_DIR "/tests/cases/program_cases.txt";

// Parses the table on the first call and hands out the same result afterwards. That first call
// comes while gtest registers the ProgramCase suite, before a test runs, and references into the
// cases stay valid for the whole process.
const CaseTable::LoadResult& Loaded() {
  static const CaseTable::LoadResult result = CaseTable::LoadCaseFile(kCaseFile);
  return result;
}

// Rebuilds the log from the machine at each call, in recorded order, taking the first tone_count
// entries. It therefore has to be called after the run whose tones are wanted.
std::vector<CaseTable::ToneEntry> ToneLog() {
  const SimPc::State& machine = SimPc::Machine();
  std::vector<CaseTable::ToneEntry> log;
  for (uint32_t i = 0; i < machine.tone_count; ++i) {
    log.push_back(CaseTable::ToneEntry{machine.tones[i].time_ms, machine.tones[i].frequency_hz});
  }
  return log;
}

// Writes each tone as a space, the time, a colon and the frequency: {0, 400} and {90, 0} give "
// 0:400 90:0". An empty log gets a text of its own so that a failure message does not break off
// blank.
std::string ToneText(const std::vector<CaseTable::ToneEntry>& tones) {
  std::string text;
  for (const CaseTable::ToneEntry& tone : tones) {
    text += " " + std::to_string(tone.time_ms) + ":" + std::to_string(tone.frequency_hz);
  }
  return text.empty() ? " (none)" : text;
}

// Judges one check against what the finished run left in the simulated machine and in the game
// directory. The trace names the check's own line in the table, which gtest prints with a failure
// in the helpers called from here too.
void RunCheck(const Case& game_case, const Check& check, const std::string& game_directory) {
  SCOPED_TRACE(std::string(kCaseFile) + ":" + std::to_string(check.line));
  const SimPc::State& machine = SimPc::Machine();
  if (CaseChecks::IsScreenCheck(check.kind)) {
    CaseChecks::ScreenSeen seen;
    std::memcpy(seen.screen, SimPc::VisibleMemory(), CaseChecks::kScreenBytes);
    seen.cursor_row = machine.cursor.row;
    seen.cursor_column = machine.cursor.column;
    seen.cursor_start_line = machine.cursor.start_line;
    seen.cursor_end_line = machine.cursor.end_line;
    EXPECT_TRUE(CaseChecks::ScreenCheckHolds(check, seen));
    return;
  }
  // A kind that IsScreenCheck turns down needs a case of its own here, because the default branch
  // checks nothing.
  switch (check.kind) {
    case CheckKind::kBeeps: {
      int beeps = 0;
      // The comparison adds 1 for a tone of 400 Hz and 0 for another, so frequencies 400, 0, 400
      // count as 2 beeps.
      for (const CaseTable::ToneEntry& tone : ToneLog()) beeps += tone.frequency_hz == 400;
      EXPECT_EQ(beeps, check.count) << "beeps; tone log:" << ToneText(ToneLog());
      break;
    }
    case CheckKind::kTones:
      // Comparing the texts makes a failure print both logs whole. Times, frequencies and order
      // all have to agree, and two empty logs are equal as " (none)".
      EXPECT_EQ(ToneText(ToneLog()), ToneText(check.tones)) << "tone log";
      break;
    case CheckKind::kExit:
      EXPECT_EQ(int{machine.exit_status}, check.count) << "exit status";
      break;
    case CheckKind::kBytes:
      CaseChecks::ExpectProfileBytes(game_case, check, game_directory);
      break;
    case CheckKind::kStamp:
      // The helper answers with a text, and the empty text is the pass; anything else is printed
      // by the failure.
      EXPECT_EQ(CaseTable::CheckStampKept(game_directory), "");
      break;
    case CheckKind::kStdout:
      // Building the string from pointer and length keeps a zero byte in the output from cutting
      // it short.
      EXPECT_EQ(CaseTable::Printable(std::string(machine.stdout_text, machine.stdout_length)),
                CaseTable::Printable(check.text))
          << "standard output";
      break;
    default:
      break;  // a screen check, above
  }
}

// Runs the program from its start for one checkpoint. A case with checkpoints at 5 and 10 keys is
// run twice, and the second run types the first five keys again in a new directory, so no
// checkpoint depends on what an earlier one left.
void RunCheckpoint(const Case& game_case, const Checkpoint& checkpoint) {
  SCOPED_TRACE(std::string(kCaseFile) + ":" + std::to_string(checkpoint.line) + ": " +
               (checkpoint.moment == Moment::kEnded ? "ended" : "waiting") + " after " +
               std::to_string(checkpoint.key_count) + " keys");
  const std::string game_directory = TestSupport::MakeScratchDirectory();
  // A failed ASSERT leaves this function alone, not the test that called it, so the case's
  // remaining checkpoints are still run.
  ASSERT_FALSE(game_directory.empty()) << "no scratch directory";
  const std::string built = CaseTable::BuildGameDirectory(game_case, game_directory);
  ASSERT_EQ(built, "");
  // The machine has to be set up before the run, with the script cut at this checkpoint's key
  // count. At a waiting moment the program then reads the last of those keys and asks for one
  // more, which stops it.
  SimCase::PrepareMachine(game_case, checkpoint.key_count);

  const SimPc::RunEnd end = SimCase::RunProgramIn(game_directory);
  const SimPc::State& machine = SimPc::Machine();
  // A stop for want of keys counts neither as a crash nor as a return, so these two expectations
  // hold for both moments.
  EXPECT_EQ(end.signal_number, 0) << "the program crashed";
  EXPECT_FALSE(end.returned) << "the program returned without ending";
  // A program that ends early leaves keys behind and fails here, even when its screen looks right.
  EXPECT_EQ(machine.key_next, machine.key_count) << "keys left unread";
  if (checkpoint.moment == Moment::kWaiting) {
    EXPECT_FALSE(machine.ended) << "the program ended instead of waiting for a key";
    EXPECT_TRUE(machine.keys_ran_out) << "the program did not ask for another key";
  } else {
    EXPECT_TRUE(machine.ended) << "the program did not end; it waits for a key";
  }
  // The checks run even after a failed expectation above, so one run reports all that is wrong.
  // They come before the removal because the bytes and stamp checks read the game directory.
  for (const Check& check : checkpoint.checks) RunCheck(game_case, check, game_directory);
  TestSupport::RemoveDirectoryTree(game_directory);
}

// The parameter is an index into Loaded().cases, so the case itself stays in the one shared
// result.
class ProgramCase : public testing::TestWithParam<size_t> {};

TEST_P(ProgramCase, RunsAsTheCaseTableSays) {
  const Case& game_case = Loaded().cases[GetParam()];
  SCOPED_TRACE(std::string(kCaseFile) + ":" + std::to_string(game_case.line) + ": case " +
               game_case.name + (game_case.about.empty() ? "" : " (" + game_case.about + ")"));
  for (const Checkpoint& checkpoint : game_case.checkpoints) RunCheckpoint(game_case, checkpoint);
}

// gtest takes letters, digits and underscores in a test name, so "no-such" becomes "no_such".
// Names have to stay distinct after the change: "a-b" and "a_b" in one table would clash.
std::string CaseTestName(const testing::TestParamInfo<size_t>& info) {
  std::string name = Loaded().cases[info.param].name;
  for (char& ch : name) {
    if (ch == '-') ch = '_';
  }
  return name;
}

INSTANTIATE_TEST_SUITE_P(Cases, ProgramCase, testing::Range(size_t{0}, Loaded().cases.size()),
                         CaseTestName);

// The suite above takes just the cases from the result, so a reading error is reported here.
TEST(ProgramCaseFile, IsReadWithoutError) { EXPECT_EQ(Loaded().error, ""); }

TEST(CaseTableReader, ReadsSetUpScriptAndCheckpoints) {
  const CaseTable::LoadResult result = CaseTable::ParseCases(
      "# a comment\n"
      "case one\n"
      "  about   what it shows  \n"
      "  profile file size=4 fill=ramp readonly\n"
      "  poke 2=AB\n"
      "  dos-row 3 \"C:\\\\>x\\\"\\x01\"\n"
      "  dos-cursor 4 5\n"
      "  keys 7 Up*3 Ctrl-C\n"
      "  waiting\n"
      "  row 0 \"\"\n"
      "  keys Break Code-177 Scan-59 Alt-X Ctrl-M\n"
      "  ended\n"
      "  exit 255\n"
      "  bytes 1=00\n"
      "case two\n"
      "  profile directory\n"
      "  ended\n",
      "cases.txt");
  ASSERT_EQ(result.error, "");
  ASSERT_EQ(result.cases.size(), 2u);
  const Case& one = result.cases[0];
  // The spaces before the text are dropped and those after it are kept.
  EXPECT_EQ(one.about, "what it shows  ");
  // The ramp fills four bytes with 0, 1, 2, 3, and the poke then replaces the one at offset 2.
  EXPECT_EQ(one.profile.bytes, (std::vector<uint8_t>{0, 1, 0xAB, 3}));
  EXPECT_TRUE(one.profile.read_only);
  // The escapes come down to seven characters, the last being the byte 1; the eighth is the blank
  // that follows the text in the row.
  EXPECT_EQ(one.dos_rows[3].substr(0, 8), std::string("C:\\>x\"\x01 "));
  EXPECT_EQ(one.dos_cursor_row, 4);
  EXPECT_EQ(one.dos_cursor_column, 5);
  std::vector<uint16_t> words;
  // A break has no key word, so 0xFFFF marks its place in the list.
  for (const CaseTable::Key& key : one.keys) words.push_back(key.is_break ? 0xFFFF : key.key_word);
  // The high byte is the scan code and the low byte the character: "7" is 08 and 37. Code-177
  // fills just the low byte (177 is B1) and Scan-59 just the high one (59 is 3B).
  EXPECT_EQ(words, (std::vector<uint16_t>{0x0837, 0x4800, 0x4800, 0x4800, 0x2E03, 0xFFFF, 0x00B1,
                                          0x3B00, 0x2D00, 0x320D}));
  ASSERT_EQ(one.checkpoints.size(), 2u);
  EXPECT_EQ(one.checkpoints[0].moment, Moment::kWaiting);
  // Counts run from the start of the case, and a repeat counts each press: 1 + 3 + 1 is 5 here,
  // and five more keys make 10 at the end.
  EXPECT_EQ(one.checkpoints[0].key_count, 5u);
  EXPECT_EQ(one.checkpoints[1].moment, Moment::kEnded);
  EXPECT_EQ(one.checkpoints[1].key_count, 10u);
  ASSERT_EQ(one.checkpoints[1].checks.size(), 2u);
  // The expected file is the case's starting profile with the listed bytes replaced: 0, 1, AB, 3
  // with 1=00 gives 0, 0, AB, 3. Bytes the check does not list must therefore be unchanged.
  EXPECT_EQ(CaseTable::ExpectedBytes(one, one.checkpoints[1].checks[1]),
            (std::vector<uint8_t>{0, 0, 0xAB, 3}));
  EXPECT_EQ(result.cases[1].profile.kind, CaseTable::ProfileKind::kDirectory);
}

// tests/cases/usual.profile written out in a case: its "profile file" line with `options`
// after its own, then its poke lines; `profile_line` is the line of its "profile file".
std::string UsualProfileSpeltOut(const std::string& options, int& profile_line) {
  // The options are joined straight to the profile line, so a non-empty text has to begin with a
  // space.
  std::ifstream file(std::string(CaseTable::kProfileDirectory) + "/usual.profile");
  EXPECT_TRUE(file) << "no usual.profile";
  std::string spelt_out;
  std::string line;
  for (int number = 1; std::getline(file, line); ++number) {
    // rfind with position 0 matches at the start of the line alone. Lines of other kinds are left
    // out of the result but still counted, so profile_line is the line's true number in the file.
    if (line.rfind("profile file ", 0) == 0) {
      spelt_out += line + options + "\n";
      profile_line = number;
    } else if (line.rfind("poke ", 0) == 0) {
      spelt_out += line + "\n";
    }
  }
  return spelt_out;
}

TEST(CaseTableReader, StartsACaseFromANamedProfileFileWithTheCasesOptionsAndPokesAfterIts) {
  int profile_line = 0;
  const CaseTable::LoadResult named = CaseTable::ParseCases(
      "case a\nprofile from usual size=96 readonly\npoke 29=00\nended\n", "f");
  const CaseTable::LoadResult spelt_out = CaseTable::ParseCases(
      "case a\n" + UsualProfileSpeltOut(" size=96 readonly", profile_line) + "poke 29=00\nended\n",
      "f");
  ASSERT_EQ(named.error, "");
  ASSERT_EQ(spelt_out.error, "");
  // The size is pinned to the case's own option as well, since the two readings could agree on a
  // wrong one.
  EXPECT_EQ(named.cases[0].profile.bytes.size(), 96u);
  EXPECT_EQ(named.cases[0].profile.bytes, spelt_out.cases[0].profile.bytes);
  EXPECT_TRUE(named.cases[0].profile.read_only);

  CaseTable::Profile usual;
  ASSERT_EQ(CaseTable::LoadNamedProfile("usual", usual), "");
  const CaseTable::LoadResult usual_spelt_out =
      CaseTable::ParseCases("case a\n" + UsualProfileSpeltOut("", profile_line) + "ended\n", "f");
  ASSERT_EQ(usual_spelt_out.error, "");
  EXPECT_EQ(usual.bytes, usual_spelt_out.cases[0].profile.bytes);
  // The profile file itself is not read-only, so the flag seen above came from the case's line.
  EXPECT_FALSE(usual.read_only);

  EXPECT_EQ(
      CaseTable::ParseCases("case a\nprofile from no-such\nended\n", "f").error,
      std::string("f:2: no profile file ") + CaseTable::kProfileDirectory + "/no-such.profile");
  EXPECT_EQ(CaseTable::ParseCases("case a\nprofile from usual fill=zz\nended\n", "f").error,
            std::string(CaseTable::kProfileDirectory) +
                "/usual.profile:" + std::to_string(profile_line) + ": fill=<hh> or fill=ramp");
}

// "bytes saved" is the long form with the forced bytes spelt out, and a setting's name is its
// offset, in pokes and checks alike.
TEST(CaseTableReader, SavedBytesAddTheForcedOnesAndSettingsNameTheirBytes) {
  // Each pair starts with a space so that the list can follow the word "bytes" directly; offsets
  // are decimal and values two hex digits, as the table writes them.
  std::string forced;
  for (const Editor::ForcedByte& byte : Editor::kForcedBytes) {
    char pair[16];
    std::snprintf(pair, sizeof pair, " %d=%02X", int{byte.offset}, unsigned{byte.value});
    forced += pair;
  }
  // The last setting's offset comes from the settings table, so the test still holds when settings
  // are added.
  const Editor::SettingRow& last = Editor::kSettings[RecordLayout::kLastSetting];
  const std::string last_offset = std::to_string(last.offset);
  const std::string set_up = "profile from usual\npoke last-setting=07\nended\n";
  // The poke puts 07 in the last setting and the check expects 02 there, so the expected bytes
  // show whether the check's value wins over the loaded one.
  const CaseTable::LoadResult saved =
      CaseTable::ParseCases("case a\n" + set_up + "bytes saved mission=01 last-setting=02\n", "f");
  const CaseTable::LoadResult spelt_out = CaseTable::ParseCases(
      "case a\nprofile from usual\npoke " + last_offset + "=07\nended\nbytes" + forced + " " +
          std::to_string(Editor::kSettings[0].offset) + "=01 " + last_offset + "=02\n",
      "f");
  ASSERT_EQ(saved.error, "");
  ASSERT_EQ(spelt_out.error, "");
  const Case& named = saved.cases[0];
  const Case& long_hand = spelt_out.cases[0];
  EXPECT_EQ(named.profile.bytes, long_hand.profile.bytes);
  EXPECT_EQ(named.profile.bytes.at(static_cast<size_t>(last.offset)), 0x07);
  EXPECT_EQ(CaseTable::ExpectedBytes(named, named.checkpoints[0].checks[0]),
            CaseTable::ExpectedBytes(long_hand, long_hand.checkpoints[0].checks[0]));

  // Alone it is the loaded settings with the forced bytes: what a save leaves of them.
  const CaseTable::LoadResult alone =
      CaseTable::ParseCases("case a\nprofile from usual\nended\nbytes saved\n", "f");
  ASSERT_EQ(alone.error, "");
  EXPECT_EQ(CaseTable::ExpectedBytes(alone.cases[0], alone.cases[0].checkpoints[0].checks[0]),
            RecordLayout::Saved(RecordLayout::UsualProfile(), RecordLayout::UsualSettings()));
}

// A setting's name places text, cursor and limits checks where the settings table puts its
// field and the limits panel.
TEST(CaseTableReader, SettingsNamePlacesOnTheForm) {
  const Editor::SettingRow& last = Editor::kSettings[RecordLayout::kLastSetting];
  const CaseTable::LoadResult loaded = CaseTable::ParseCases(
      "case a\nprofile from usual\nwaiting\ntext last-setting \"1\"\ncursor last-setting 1\n"
      "limits " +
          RecordLayout::SettingCaseName(RecordLayout::kLastSetting) + "\nended\n",
      "f");
  ASSERT_EQ(loaded.error, "");
  const std::vector<Check>& checks = loaded.cases[0].checkpoints[0].checks;
  // Three lines make four checks, because "limits" turns into two text checks, the lower limit
  // first and the higher one second.
  ASSERT_EQ(checks.size(), 4u);
  EXPECT_EQ(checks[0].kind, CheckKind::kText);
  EXPECT_EQ(checks[0].row, last.row);
  EXPECT_EQ(checks[0].column, last.value_column);
  EXPECT_EQ(checks[1].kind, CheckKind::kCursor);
  EXPECT_EQ(checks[1].first, last.row);
  // The column after a setting's name counts from the start of its value, so 1 means one cell to
  // the right of value_column.
  EXPECT_EQ(checks[1].second, last.value_column + 1);
  for (size_t i : {size_t{2}, size_t{3}}) {
    const bool lower = i == 2;
    EXPECT_EQ(checks[i].kind, CheckKind::kText);
    EXPECT_EQ(checks[i].row, lower ? Editor::kLowerLimitRow : Editor::kHigherLimitRow);
    EXPECT_EQ(checks[i].column, Editor::kLimitColumn);
    const std::string number = std::to_string(lower ? last.lower : last.upper);
    // The blanks fill the panel's width, so digits left over from a longer number would fail the
    // check. A limit may have at most kLimitWidth characters, since the difference is unsigned and
    // would wrap.
    EXPECT_EQ(checks[i].text, number + std::string(Editor::kLimitWidth - number.size(), ' '));
  }

  // Every setting has a name of its own.
  for (size_t i = 0; i < Editor::kSettingCount; ++i) {
    // Starts at a value that is no setting's index, so a lookup that leaves it untouched cannot
    // pass. If two settings shared a name, the lookup would give one index for both and fail for
    // the other.
    size_t found = Editor::kSettingCount;
    EXPECT_TRUE(RecordLayout::FindSetting(RecordLayout::SettingCaseName(i), found));
    EXPECT_EQ(found, i) << RecordLayout::SettingCaseName(i);
  }
}

TEST(CaseTableReader, NamesTheLineOfTheFirstMistake) {
  struct Mistake {
    const char* text;
    // A std::string because some messages are put together at run time from the editor's own
    // tables.
    std::string error;
  };
  // Lines count from 1, and a missing "ended" is reported one past the last line: three lines give
  // f:4. Several entries sit right at a limit: a file of 4 bytes has offsets 0 to 3, so 4 is the
  // first one refused, as 25 is for rows.
  const Mistake kMistakes[] = {
      {"keys Up\n", "f:1: \"keys\" before the first case"},
      {"case a\nprofile missing\nkeys Up Sideways\nended\n", "f:3: unknown key \"Sideways\""},
      {"case a\nprofile missing\nkeys Up\n", "f:4: case a does not end with an \"ended\" section"},
      {"case a\nkeys Up\nended\n", "f:2: a profile line must come before the keys"},
      {"case a\nprofile missing\nwaiting\nexit 0\nended\n",
       "f:4: exit is checked only after \"ended\""},
      {"case a\nprofile file size=4\nended\nbytes 4=00\n",
       "f:4: expected an offset inside the file, got \"4\""},
      {"case a\nprofile file size=4\nended\nbytes saved\n",
       "f:4: bytes saved needs a file that holds the forced byte at " +
           std::to_string(Editor::kForcedBytes[0].offset)},
      {"case a\nprofile file size=4\nended\nbytes mission=00\n",
       "f:4: the byte of mission lies past the file's end"},
      {"case a\nprofile missing\nwaiting\ncursor no-such-setting 1\nended\n",
       "f:4: unknown setting \"no-such-setting\""},
      {"case a\nprofile missing\nended\nkeys Esc\n",
       "f:4: nothing but checks may follow \"ended\""},
      {"case a\nprofile missing\nended\nrow 25 \"x\"\n", "f:4: expected a row 0 to 24, got \"25\""},
      {"case a\nprofile missing\nended\nrow 2 \"x\n", "f:4: unclosed quoted text"},
      {"case a\nprofile missing\nended\ncase a\n", "f:4: case a appears twice"},
      {"case a\nprofile missing\nkeys Esc\npoke 1=00\n",
       "f:4: poke belongs before the first keys line"},
  };
  for (const Mistake& mistake : kMistakes) {
    EXPECT_EQ(CaseTable::ParseCases(mistake.text, "f").error, mistake.error) << mistake.text;
  }
}

}  // namespace
