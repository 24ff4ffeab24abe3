// bmedit.exe under Wine in a tmux pane (tests/terminal/terminal_run.h's ProgramRun, started
// through run_under_wine.sh), and the keys as they reach it: typed into the pane as a
// terminal sends them, or written into the console by the launcher where Wine's terminal
// console cannot deliver them (Ctrl-C).
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "tests/support/case_table.h"
#include "tests/terminal/terminal_run.h"

namespace WineRun {

// How one key of the case table reaches the program.
struct Typing {
  bool possible = false;  // false: neither the pane nor the launcher can type it
  bool injected = false;  // written into the console by the launcher
  std::string bytes;      // for the pane: what a terminal sends
  std::string record;     // for the launcher: "virtual-key scan character control-state"
};
Typing HowToType(const CaseTable::Key& key);

// A run in `game_directory`, where the launcher also looks for its injection files.
class Run {
 public:
  explicit Run(const std::string& game_directory, const E2e::RunOptions& options = Options());
  static E2e::RunOptions Options();

  E2e::ProgramRun& program() { return program_; }
  // Types keys[from, to) in order: the pane's bytes in as few sends as keep the order, an Esc
  // on its own, and each injected key only once Wine has read what was typed before it.
  void TypeKeys(const std::vector<CaseTable::Key>& keys, size_t from, size_t to);
  // The break: SIGINT to bmedit.exe's Wine process.
  void PressBreak();
  // The Wine process of bmedit.exe in this run; -1 while there is none.
  pid_t ProgramPid();
  // Waits until Wine's console reads the terminal: the program has asked for its first key.
  void WaitUntilReading();
  // Waits until Wine's console has read everything typed into the pane.
  void WaitUntilRead();
  // Writes key records through the launcher and waits until they are in the input queue.
  void Inject(const std::vector<std::string>& records);

 private:
  std::string game_directory_;
  E2e::ProgramRun program_;
  int injections_ = 0;
};

}  // namespace WineRun
