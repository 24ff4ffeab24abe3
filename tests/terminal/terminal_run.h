// The real build/bmedit in a pane of a private tmux server: started in a game directory by a
// shell script that records the terminal's settings before and after and the exit status,
// driven by send-keys and read back with capture-pane.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

namespace E2e {

// The program under test, as built in the build directory that the tests were made in.
const char* ProgramPath();

// What tmux knows of the pane.
struct PaneState {
  int cursor_x = -1;
  int cursor_y = -1;
  bool cursor_visible = false;
  bool alternate_screen = false;
  int width = 0;
  int height = 0;
};

class TmuxServer {
 public:
  TmuxServer();  // a server of its own, started by the first session
  ~TmuxServer();
  TmuxServer(const TmuxServer&) = delete;
  TmuxServer& operator=(const TmuxServer&) = delete;

  // Starts a session whose one pane runs `command` (a shell command line); everything the
  // pane's programs write to it is recorded in `output_log`.
  bool Start(int columns, int rows, const std::string& command, const std::string& output_log);
  // The pane's rows as text (UTF-8), trailing blanks removed.
  std::vector<std::string> Rows();
  PaneState State();
  std::string PaneTty();
  // Key names as tmux knows them (Up, Escape, C-c, BSpace ...), sent together.
  void SendKeys(const std::vector<std::string>& keys);
  // Bytes exactly as given: ASCII by code, the rest (UTF-8) literally.
  void SendBytes(const std::string& bytes);
  void Resize(int columns, int rows);
  // Counts the bells the pane rang.
  int Bells();

  // Runs tmux with `arguments` on this server; its standard output.
  std::string Tmux(const std::vector<std::string>& arguments);

 private:
  std::string directory_;  // the server's own: its socket and its bell log
  std::string socket_;
  std::string bell_log_;
};

struct RunOptions {
  int columns = 80;
  int rows = 25;
  // Put before the program on its command line: "TERM=linux", "LC_ALL=C", "env -u TERM".
  std::string prefix = "LC_ALL=C.UTF-8";
  // The program's own arguments, each passed as one word.
  std::vector<std::string> arguments;
  // Put after them: "> out.txt", "< /dev/null".
  std::string suffix;
  // Shell commands run before the program, in its terminal: what the shell's screen shows.
  std::string before;
  // The program to run; empty: the one this build made.
  std::string program;
  // The command that the pane runs the whole script in (another terminal inside the pane):
  // "screen -c rc", "tmux -L inner new-session"; empty: the pane runs it.
  std::string wrapper;
};

// One run of the program in a fresh tmux server.
class ProgramRun {
 public:
  ProgramRun(const std::string& game_directory, const RunOptions& options = RunOptions());
  ~ProgramRun();
  ProgramRun(const ProgramRun&) = delete;
  ProgramRun& operator=(const ProgramRun&) = delete;

  TmuxServer& tmux() { return tmux_; }
  // The program's process id, once it has started; -1 when it did not within seconds.
  pid_t Pid();
  // Polls until `holds` (or a few seconds pass); false on timeout.
  bool WaitUntil(const std::function<bool()>& holds, int timeout_ms = 8000);
  // Polls until the pane's row `row` begins with `text` after column `column`. The pane's
  // rows come without their trailing blanks (Rows), so the row reads as blank from its last
  // non-blank to the pane's edge: blanks at the end of `text` match only blanks there, and a
  // text all blanks matches a blank rest of the row.
  bool WaitForText(int row, int column, const std::string& text, int timeout_ms = 8000);
  // Waits until the shell has seen the program stop; false on timeout.
  bool WaitForStop();
  // Continues the stopped program in the foreground, as "fg" does.
  void Continue();
  // Waits for the script to finish; false on timeout.
  bool WaitForEnd(int timeout_ms = 8000);
  int ExitStatus();  // as the shell saw it: 128 + n for death by signal n
  std::string SttyBefore();
  std::string SttyAfter();
  std::string OutputDirectory() const { return output_directory_; }
  // The pane's row `row` (empty beyond the last).
  std::string Row(int row);
  // Every byte the program (and the script) wrote to the terminal so far.
  std::string Output();

 private:
  std::string ReadOutput(const std::string& name);

  TmuxServer tmux_;
  std::string output_directory_;
  pid_t pid_ = -1;
};

// Whether process `pid` is stopped (job control), from /proc.
bool ProcessStopped(pid_t pid);
// The settings of terminal `tty` as stty -g shows them, read from outside.
std::string SttyOf(const std::string& tty);
// How many bytes typed on terminal `tty` its programs have not read yet; -1 when unknown.
int UnreadInput(const std::string& tty);

}  // namespace E2e
