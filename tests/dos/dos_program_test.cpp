// BMEDIT.COM in DOSBox, case by case from the whole-program case table and the DOS cases.
//
// Every case gets a game directory and a CASE.BIN below one scratch directory, which DOSBox
// mounts as drive C:. One DOSBox start runs them all: a batch file calls DRIVER.COM once per
// case, which runs BMEDIT.COM with the case's keys typed ahead, takes a snapshot of the
// display whenever the program waits for the key after a "waiting" moment, and writes
// RESULT.BIN. The case's checks then run on those files, and the whole final display, the
// cursor, the exit status, the standard output and the file are compared with a run of the
// same case on the simulated PC.
//
// What DOSBox 0.74 cannot show, and the runner therefore skips:
// - the tone log and the beeps: the speaker is driven through the timer ports, which a real-
//   mode program cannot watch; the runner checks instead that the speaker is off whenever the
//   program waits for a key and after it has ended;
// - the file's stamp after a run that wrote the file: DOSBox 0.74 takes INT 21h 5701h as a
//   success but does not apply it to the host file, so the host's last-change time becomes
//   the time of the writes. After a run that wrote nothing, the stamp is checked;
// - a read-only profile when the tests run as root: root may write any host file, so DOSBox
//   opens it for reading and writing. (Mounting the drive as a CD-ROM is no substitute: DOSBox
//   then opens the file read-only and makes every write fail instead.)
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "editor/editor.h"
#include "platform/sim/sim_pc.h"
#include "tests/dos/dosbox_session.h"
#include "tests/dos/driver_protocol.h"
#include "tests/support/case_checks.h"
#include "tests/support/case_table.h"
#include "tests/support/game_dir.h"
#include "tests/support/sim_case.h"

namespace {

using CaseTable::Case;
using CaseTable::Check;
using CaseTable::CheckKind;
using CaseTable::Checkpoint;
using CaseTable::Moment;
using DriverProtocol::Display;
using DriverProtocol::ResultFile;

bool ProfileUnchanged(const Case& game_case, const std::string& game_directory) {
  std::vector<uint8_t> bytes;
  return CaseTable::ReadProfile(game_directory, bytes) && bytes == game_case.profile.bytes;
}

// One check of the case table against what DOS showed at that moment.
void RunCheck(const DosCase& dos_case, const Check& check, const Display& display,
              const ResultFile& result) {
  SCOPED_TRACE(dos_case.file + ":" + std::to_string(check.line));
  const Case& game_case = dos_case.game_case;
  if (CaseChecks::IsScreenCheck(check.kind)) {
    CaseChecks::ScreenSeen seen;
    std::memcpy(seen.screen, display.screen, CaseChecks::kScreenBytes);
    seen.cursor_row = display.cursor_row;
    seen.cursor_column = display.cursor_column;
    seen.cursor_start_line = display.cursor_start_line;
    seen.cursor_end_line = display.cursor_end_line;
    EXPECT_TRUE(CaseChecks::ScreenCheckHolds(check, seen));
    return;
  }
  switch (check.kind) {
    case CheckKind::kBeeps:
    case CheckKind::kTones:
      break;  // not observable in DOSBox; see the top of this file
    case CheckKind::kExit:
      EXPECT_EQ(int{result.exit_code}, check.count) << "exit status";
      break;
    case CheckKind::kBytes:
      CaseChecks::ExpectProfileBytes(game_case, check, dos_case.game_directory);
      break;
    case CheckKind::kStamp:
      // DOSBox 0.74 does not put a stamp back on a host file that was written.
      if (ProfileUnchanged(game_case, dos_case.game_directory)) {
        EXPECT_EQ(CaseTable::CheckStampKept(dos_case.game_directory), "");
      }
      break;
    case CheckKind::kStdout:
      EXPECT_EQ(CaseTable::Printable(std::string(reinterpret_cast<const char*>(result.stdout_bytes),
                                                 result.stdout_length)),
                CaseTable::Printable(check.text))
          << "standard output";
      break;
    default:
      break;  // a screen check, above
  }
}

// What holds after every run in DOS, whatever the case.
void CheckTheWayOut(const DosCase& dos_case, const ResultFile& result) {
  EXPECT_EQ(result.exec_error, 0) << "DOS did not start BMEDIT.COM";
  EXPECT_EQ(result.exit_kind, 0) << "BMEDIT.COM did not end through INT 21h 4Ch";
  EXPECT_EQ(int{result.ran_out}, 0) << "the program read more keys than the script holds";
  EXPECT_EQ(size_t{result.keys_read}, dos_case.game_case.keys.size()) << "keys left unread";
  EXPECT_EQ(int{result.vectors_kept}, 7)
      << "INT 1Bh, 23h and 24h (bits 1, 2, 4) are not all as before the run";
  EXPECT_EQ(result.final_display.speaker_port & 3, 0) << "the speaker was left on";
  EXPECT_LT(result.stdout_length, DriverProtocol::kStdoutCapacity) << "standard output cut off";
  EXPECT_EQ(int{result.final_display.video_mode}, 3) << "not in 80x25 colour text at the end";
  // The closing slide ends with a black border; a run stopped early, or the help that ends
  // before any run, leaves the one it found.
  const bool normal_end = result.exit_code == 0 && dos_case.setup.argument != "/?";
  EXPECT_EQ(int{result.border}, normal_end ? 0 : int{dos_case.setup.border}) << "border colour";
}

// At DOSBox's default speed the emulated timer counts the program's instructions (a
// millisecond is 3,000 of them), not the host's time, so these bounds hold however busy the
// host is: they are the program's work. The closing slide once took 34.5 s there, cell by cell.
void CheckTheDefaultSpeed(const ResultFile& result) {
  constexpr uint32_t kClocksPerMs = DriverProtocol::kTimerClockHz / 1000;
  EXPECT_LE(result.first_read_clocks / kClocksPerMs, 500u)
      << "ms from the start to the form (the delay calibration takes two BIOS ticks, 110)";
  EXPECT_LE(result.slowest_key_clocks / kClocksPerMs, 250u)
      << "ms from one key read to the next, at the slowest";
  EXPECT_LE((result.run_clocks - result.last_key_clocks) / kClocksPerMs, 1000u)
      << "ms from Esc to the end of the program, the closing slide included";
}

class DosProgramCase : public testing::TestWithParam<size_t> {};

TEST_P(DosProgramCase, RunsAsTheCaseTableSays) {
  const DosSession& session = Session();
  ASSERT_EQ(session.error, "") << session.log;
  const DosCase& dos_case = session.cases[GetParam()];
  const Case& game_case = dos_case.game_case;
  SCOPED_TRACE(dos_case.file + ":" + std::to_string(game_case.line) + ": case " + game_case.name +
               (game_case.about.empty() ? "" : " (" + game_case.about + ")"));
  if (!dos_case.skip_reason.empty()) GTEST_SKIP() << dos_case.skip_reason;
  ResultFile result;
  ASSERT_TRUE(ReadResult(dos_case, result))
      << "DRIVER.COM left no result for this case. DOSBox said:\n"
      << session.log;
  CheckTheWayOut(dos_case, result);
  if (dos_case.setup.default_speed) CheckTheDefaultSpeed(result);

  uint16_t snapshot = 0;
  for (const Checkpoint& checkpoint : game_case.checkpoints) {
    SCOPED_TRACE(dos_case.file + ":" + std::to_string(checkpoint.line) + ": " +
                 (checkpoint.moment == Moment::kEnded ? "ended" : "waiting") + " after " +
                 std::to_string(checkpoint.key_count) + " keys");
    if (checkpoint.moment == Moment::kEnded) {
      for (const Check& check : checkpoint.checks) {
        RunCheck(dos_case, check, result.final_display, result);
      }
      continue;
    }
    // Snapshots come in script order, one for each moment at which the program waited.
    if (snapshot >= result.snapshot_count ||
        result.snapshots[snapshot].key_count != checkpoint.key_count) {
      ADD_FAILURE() << "the program did not wait for a key after " << checkpoint.key_count
                    << " keys";
      continue;
    }
    const Display& display = result.snapshots[snapshot++];
    EXPECT_EQ(display.speaker_port & 3, 0) << "the speaker is on while the program waits";
    for (const Check& check : checkpoint.checks) RunCheck(dos_case, check, display, result);
  }
}

// Runs the case to its end on the simulated PC, in a game directory of its own.
struct SimulatedEnd {
  bool ended = false;
  std::vector<uint8_t> screen;
  SimPc::Cursor cursor{};
  uint8_t exit_status = 0;
  std::string standard_output;
  bool profile_readable = false;
  std::vector<uint8_t> profile;
};

SimulatedEnd RunOnTheSimulatedPc(const DosCase& dos_case) {
  const Case& game_case = dos_case.game_case;
  SimulatedEnd end;
  const std::string game_directory = TestSupport::MakeScratchDirectory();
  if (game_directory.empty() || !CaseTable::BuildGameDirectory(game_case, game_directory).empty()) {
    ADD_FAILURE() << "cannot prepare the simulated PC's game directory";
    return end;
  }
  const uint8_t video_mode =
      dos_case.setup.video_mode != DriverProtocol::kKeepMode ? dos_case.setup.video_mode : 3;
  SimCase::PrepareMachine(game_case, game_case.keys.size(), video_mode);
  SimCase::RunProgramIn(game_directory);
  const SimPc::State& machine = SimPc::Machine();
  end.ended = machine.ended;
  end.screen.assign(SimPc::VisibleMemory(), SimPc::VisibleMemory() + DriverProtocol::kScreenBytes);
  end.cursor = machine.cursor;
  end.exit_status = machine.exit_status;
  end.standard_output.assign(machine.stdout_text, machine.stdout_length);
  end.profile_readable = CaseTable::ReadProfile(game_directory, end.profile);
  TestSupport::RemoveDirectoryTree(game_directory);
  return end;
}

// The rows of a screen that differ from another, as text with attributes, for messages.
std::string ScreenDifferences(const uint8_t* dos, const uint8_t* simulated) {
  std::ostringstream text;
  for (int row = 0; row < 25; ++row) {
    if (std::memcmp(dos + row * 160, simulated + row * 160, 160) == 0) continue;
    text << "row " << row << "\n  DOS:       " << CaseTable::Printable(CaseChecks::RowOf(dos, row))
         << "\n  simulated: " << CaseTable::Printable(CaseChecks::RowOf(simulated, row))
         << "\n  attributes:";
    for (int column = 0; column < 80; ++column) {
      const int at = (row * 80 + column) * 2 + 1;
      if (dos[at] != simulated[at]) {
        text << " " << column << ":" << int{dos[at]} << "/" << int{simulated[at]};
      }
    }
    text << "\n";
  }
  return text.str();
}

// The whole final display, not only the rows the case names: DOS and the simulated PC must
// leave the same screen, cursor, status, output and file.
TEST_P(DosProgramCase, EndsAsOnTheSimulatedPc) {
  const DosSession& session = Session();
  ASSERT_EQ(session.error, "") << session.log;
  const DosCase& dos_case = session.cases[GetParam()];
  SCOPED_TRACE(dos_case.file + ":" + std::to_string(dos_case.game_case.line) + ": case " +
               dos_case.game_case.name);
  if (!dos_case.skip_reason.empty()) GTEST_SKIP() << dos_case.skip_reason;
  if (!dos_case.setup.like_the_simulated_pc) {
    GTEST_SKIP() << "its command line is one that the simulated PC does not take";
  }
  ResultFile result;
  ASSERT_TRUE(ReadResult(dos_case, result)) << "DRIVER.COM left no result for this case";
  const SimulatedEnd simulated = RunOnTheSimulatedPc(dos_case);
  ASSERT_TRUE(simulated.ended) << "the program does not end on the simulated PC";
  const Display& display = result.final_display;
  EXPECT_EQ(ScreenDifferences(display.screen, simulated.screen.data()), "");
  EXPECT_EQ(int{display.cursor_row}, int{simulated.cursor.row}) << "cursor row";
  EXPECT_EQ(int{display.cursor_column}, int{simulated.cursor.column}) << "cursor column";
  EXPECT_EQ(int{display.cursor_start_line}, int{simulated.cursor.start_line}) << "cursor shape";
  EXPECT_EQ(int{display.cursor_end_line}, int{simulated.cursor.end_line}) << "cursor shape";
  EXPECT_EQ(int{result.exit_code}, int{simulated.exit_status}) << "exit status";
  EXPECT_EQ(CaseTable::Printable(std::string(reinterpret_cast<const char*>(result.stdout_bytes),
                                             result.stdout_length)),
            CaseTable::Printable(simulated.standard_output))
      << "standard output";
  std::vector<uint8_t> bytes;
  const bool readable = CaseTable::ReadProfile(dos_case.game_directory, bytes);
  EXPECT_EQ(readable, simulated.profile_readable);
  EXPECT_EQ(CaseChecks::HexBytes(bytes), CaseChecks::HexBytes(simulated.profile))
      << "profile file bytes";
}

std::string CaseTestName(const testing::TestParamInfo<size_t>& info) {
  std::string name = CaseList()[info.param].test_name;
  for (char& ch : name) {
    if (ch == '-') ch = '_';
  }
  return name;
}

INSTANTIATE_TEST_SUITE_P(Cases, DosProgramCase, testing::Range(size_t{0}, CaseList().size()),
                         CaseTestName);

TEST(DosCaseFiles, AreReadWithoutError) { EXPECT_EQ(CaseListError(), ""); }

const DosCase* NamedCase(const std::string& name) {
  for (const DosCase& dos_case : Session().cases) {
    if (dos_case.game_case.name == name) return &dos_case;
  }
  return nullptr;
}

// Whatever its command line, a run started elsewhere leaves DOS in the folder it started in,
// on the drive it started on.
TEST(DosCommandLine, TheFolderItStartedInIsCurrentAgainAfterTheRun) {
  ASSERT_EQ(Session().error, "") << Session().log;
  int checked = 0;
  for (const DosCase& dos_case : Session().cases) {
    if (!dos_case.setup.start_elsewhere || !dos_case.skip_reason.empty()) continue;
    EXPECT_EQ(FolderAfterTheRun(dos_case), dos_case.dos_directory + "\\ELSE")
        << dos_case.game_case.name;
    ++checked;
  }
  if (checked == 0) GTEST_SKIP() << "no case started elsewhere was run";
}

// BMEDIT /?: enough for a player at the DOS prompt, in whole lines of 80 columns with DOS's
// line ends.
TEST(DosCommandLine, TheHelpNamesTheGameFolderAndTheKeys) {
  ASSERT_EQ(Session().error, "") << Session().log;
  const DosCase* help = NamedCase("the-help");
  if (help == nullptr) GTEST_SKIP() << "the case the-help was not run";
  ResultFile result;
  ASSERT_TRUE(ReadResult(*help, result));
  const std::string text(reinterpret_cast<const char*>(result.stdout_bytes), result.stdout_length);
  EXPECT_LT(result.stdout_length, DriverProtocol::kStdoutCapacity) << "cut off";
  EXPECT_EQ(text.rfind("Usage: BMEDIT [GAME_DIR]\r\n", 0), 0u) << text;
  for (size_t start = 0; start < text.size();) {
    const size_t end = text.find("\r\n", start);
    ASSERT_NE(end, std::string::npos) << "a line without its CR LF: " << text.substr(start);
    EXPECT_LE(end - start, 79u) << text.substr(start, end - start);
    start = end + 2;
  }
  for (const char* needed : {"USERDATA\\USERS.DAT", "BMEDIT C:\\BLASTM~1", "BMEDIT /?", "Esc",
                             "Ctrl-C", "Ctrl-Break", "Exit status"}) {
    EXPECT_NE(text.find(needed), std::string::npos) << needed << "\nin\n" << text;
  }
}

}  // namespace
