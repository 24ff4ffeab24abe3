// One DOSBox start that runs every DOS case: the cases, their scratch directories, the run.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "tests/dos/driver_protocol.h"
#include "tests/support/case_table.h"

// How the PC is prepared for a case beyond what the case file says.
struct DosSetup {
  uint8_t video_mode = DriverProtocol::kKeepMode;  // a mode to set before the run
  uint8_t border = 1;        // blue, so that the black border of the closing slide shows
  bool mouse_driver = true;  // false: the INT 33h vector is null during the run
  // true: run at DOSBox's default speed (core=auto, cycles=auto: 3,000 instructions a
  // millisecond in real mode), as a player's DOSBox runs it; the others run at cycles=max.
  bool default_speed = false;
  // BMEDIT.COM's command line; "%D" stands for the case's folder as DOS names it.
  std::string argument;
  // Started in the folder ELSE inside the case's folder rather than in it; the current folder
  // after the run is recorded.
  bool start_elsewhere = false;
  // false: a run that the simulated PC, which takes no command line, cannot make alike.
  bool like_the_simulated_pc = true;
};

struct DosCase {
  std::string file;       // the case file, for messages
  std::string test_name;  // unique over both case files
  CaseTable::Case game_case;
  DosSetup setup;
  std::string skip_reason;     // not empty: the case is not run in DOSBox, for this reason
  std::string game_directory;  // on the host; also holds CASE.BIN and RESULT.BIN
  std::string dos_directory;   // the same directory as DOS names it
};

// The cases of the shared case table and of the DOS cases, in that order; read once.
const std::vector<DosCase>& CaseList();
// Empty when both case files were read; otherwise the first error.
const std::string& CaseListError();

struct DosSession {
  std::vector<DosCase> cases;   // CaseList() with the directories filled in
  std::string error;            // empty when DOSBox ran to its end
  std::string log;              // what DOSBox wrote, for messages
  std::string scratch;          // the directory mounted as C:
  std::string platform_report;  // REPORT.TXT of PLATFORM.COM, on the host
};

// Prepares every case and runs DOSBox once, on the first call.
const DosSession& Session();

// The current folder after the case's run, for the cases started elsewhere (CWD.TXT, as CD
// prints it); empty when it is missing.
std::string FolderAfterTheRun(const DosCase& dos_case);

// The driver's RESULT.BIN for the case; false when it is missing or malformed.
bool ReadResult(const DosCase& dos_case, DriverProtocol::ResultFile& result);
