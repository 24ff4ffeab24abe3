#include "tests/terminal/terminal_run.h"

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <time.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "tests/support/case_table.h"
#include "tests/support/child_output.h"
#include "tests/support/game_dir.h"

namespace E2e {
namespace {

constexpr int kPollMs = 20;

// 1500 ms becomes 1 s and 500000000 ns. nanosleep writes the time left back into `pause`, so a
// sleep cut short by a signal resumes with the rest instead of starting over.
void SleepMs(int milliseconds) {
  timespec pause{milliseconds / 1000, (milliseconds % 1000) * 1000000L};
  while (nanosleep(&pause, &pause) != 0 && errno == EINTR) {
  }
}

// Runs `arguments` with its standard output captured; its exit status in `status`.
std::string Run(const std::vector<std::string>& arguments, int* status = nullptr) {
  int pipe_fds[2];
  // `status` is left untouched here, so a caller that presets it to -1 sees the failure.
  if (pipe(pipe_fds) != 0) return "";
  const pid_t child = fork();
  if (child == 0) {
    dup2(pipe_fds[1], STDOUT_FILENO);
    close(pipe_fds[0]);
    close(pipe_fds[1]);
    // Keeps the command from taking input meant for the tests and its error messages out of their
    // output.
    const int null_fd = open("/dev/null", O_RDWR);
    dup2(null_fd, STDIN_FILENO);
    dup2(null_fd, STDERR_FILENO);
    // The pointers borrow the strings of `arguments`, which outlive the exec; execvp needs the
    // closing null pointer.
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
      argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    // Reached only when the exec failed. _exit skips the exit handlers and the stdio buffers
    // copied from the test process, which would otherwise run or be flushed twice; 127 is the
    // shell's status for a command not found.
    _exit(127);
  }
  // While the parent held a write end of its own, reading to the end would never meet the end of
  // the pipe.
  close(pipe_fds[1]);
  return TestSupport::ReadToEndAndReap(pipe_fds[0], child, status);
}

// A file that does not exist reads as "", which the callers take as "not written yet".
std::string ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

std::string Trimmed(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  return text;
}

bool Exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

// The tests talk to tmux in UTF-8 whatever the environment they were started in.
void PrepareEnvironment() {
  setenv("LC_ALL", "C.UTF-8", 1);
  unsetenv("TMUX");
}

}  // namespace

const char* ProgramPath() { return BMEDIT_PROGRAM; }

// The server's socket and its bell log are in a directory of the server's own: a name made
// of the process id alone comes again once the ids wrap (every few minutes when the suites of
// several builds run at once), and a later run would then talk to a server, or count the
// bells, that an earlier one left behind.
TmuxServer::TmuxServer() {
  PrepareEnvironment();
  directory_ = TestSupport::MakeScratchDirectory();
  socket_ = directory_ + "/tmux";
}

TmuxServer::~TmuxServer() {
  Tmux({"kill-server"});
  TestSupport::RemoveDirectoryTree(directory_);
}

std::string TmuxServer::Tmux(const std::vector<std::string>& arguments) {
  std::vector<std::string> command = {"tmux", "-u", "-S", socket_, "-f", "/dev/null"};
  command.insert(command.end(), arguments.begin(), arguments.end());
  return Run(command);
}

bool TmuxServer::Start(int columns, int rows, const std::string& command,
                       const std::string& output_log) {
  bell_log_ = directory_ + "/bells";
  // One command chain, so that the bell hook and the recording are in place before the
  // pane's script gets as far as the program.
  const std::vector<std::string> session = {
      "new-session", "-d", "-x", std::to_string(columns), "-y", std::to_string(rows), command};
  const std::vector<std::string> bells = {
      ";", "set-option", "-g", "monitor-bell", "on",
      ";", "set-option", "-g", "bell-action",  "any",
      ";", "set-hook",   "-g", "alert-bell",   "run-shell 'echo >> " + bell_log_ + "'"};
  const std::vector<std::string> recording = {";",  "pipe-pane", "-o",
                                              "-t", "0",         "cat > '" + output_log + "'"};
  std::vector<std::string> arguments = {"tmux", "-u", "-S", socket_, "-f", "/dev/null"};
  for (const auto* part : {&session, &bells, &recording}) {
    arguments.insert(arguments.end(), part->begin(), part->end());
  }
  int status = -1;
  Run(arguments, &status);
  return status == 0;
}

std::vector<std::string> TmuxServer::Rows() {
  std::vector<std::string> rows;
  std::stringstream text(Tmux({"capture-pane", "-p", "-t", "0"}));
  for (std::string line; std::getline(text, line);) {
    while (!line.empty() && line.back() == ' ') line.pop_back();
    rows.push_back(line);
  }
  return rows;
}

// The extraction order must match the format string. If tmux prints nothing, the first extraction
// fails and the defaults remain: cursor at -1, size 0.
PaneState TmuxServer::State() {
  PaneState state;
  std::stringstream text(Tmux({"display-message", "-p", "-t", "0",
                               "#{cursor_x} #{cursor_y} #{cursor_flag} #{alternate_on} "
                               "#{pane_width} #{pane_height}"}));
  int visible = 0, alternate = 0;
  text >> state.cursor_x >> state.cursor_y >> visible >> alternate >> state.width >> state.height;
  state.cursor_visible = visible != 0;
  state.alternate_screen = alternate != 0;
  return state;
}

std::string TmuxServer::PaneTty() {
  return Trimmed(Tmux({"display-message", "-p", "-t", "0", "#{pane_tty}"}));
}

void TmuxServer::SendKeys(const std::vector<std::string>& keys) {
  std::vector<std::string> arguments = {"send-keys", "-t", "0"};
  arguments.insert(arguments.end(), keys.begin(), keys.end());
  Tmux(arguments);
}

// "A\n" goes out as the hex codes 41 0a. The first byte from 0x80 up drops the list gathered so
// far and sends the whole string with -l instead; nothing has been sent by then, so no byte is
// typed twice.
void TmuxServer::SendBytes(const std::string& bytes) {
  static const char kHex[] = "0123456789abcdef";
  std::vector<std::string> ascii = {"send-keys", "-t", "0", "-H"};
  for (const char ch : bytes) {
    const auto byte = static_cast<unsigned char>(ch);
    if (byte >= 0x80) {
      Tmux({"send-keys", "-t", "0", "-l", bytes});
      return;
    }
    ascii.push_back(std::string{kHex[byte >> 4], kHex[byte & 15]});
  }
  Tmux(ascii);
}

void TmuxServer::Resize(int columns, int rows) {
  Tmux({"resize-window", "-t", "0", "-x", std::to_string(columns), "-y", std::to_string(rows)});
}

// The log appears with the first bell; until then the missing file counts as 0. The hook writes
// through a shell, so the count can lag behind the bell and is best polled.
int TmuxServer::Bells() {
  const std::string log = ReadFile(bell_log_);
  return static_cast<int>(std::count(log.begin(), log.end(), '\n'));
}

ProgramRun::ProgramRun(const std::string& game_directory, const RunOptions& options) {
  output_directory_ = TestSupport::MakeScratchDirectory();
  const std::string& out = output_directory_;
  const std::string script = out + "/run.sh";
  std::string arguments;
  // The quotes keep blanks and "$" intact, so an argument must not contain a single quote itself.
  for (const std::string& argument : options.arguments) arguments += "'" + argument + "' ";
  // The inner sh writes its own process id and then execs the program, which keeps that id. Status
  // 148 is 128 + 20, SIGTSTP on Linux: the loop then reports the stop and waits for "continue".
  // Both marker files are removed before "fg", so the next stop is announced afresh. "done" comes
  // after the status and the settings, and the last sleep keeps the pane readable.
  std::ofstream file(script);
  // A shell with job control runs the program as a job of its own, as an interactive shell
  // would: so a stop stops it, and "fg" (on Continue) continues it in the foreground.
  // The shell's own messages (a job stopped) go to a file; the program's standard error
  // stays the terminal.
  file << "set -m\n"
       << "exec 3>&2 2>'" << out << "/shell-messages'\n"
       << "cd '" << game_directory << "' || exit 1\n"
       << "stty -g > '" << out << "/stty-before'\n"
       << options.before << "\n"
       << options.prefix << " sh -c 'echo $$ > \"$0/pid\"; exec \"$@\"' '" << out << "' '"
       << (options.program.empty() ? ProgramPath() : options.program) << "' " << arguments
       << "2>&3 " << options.suffix << "\n"
       << "status=$?\n"
       << "while [ \"$status\" = 148 ]; do\n"
       << "  : > '" << out << "/stopped'\n"
       << "  while [ ! -e '" << out << "/continue' ]; do sleep 0.02; done\n"
       << "  rm -f '" << out << "/continue' '" << out << "/stopped'\n"
       << "  fg > /dev/null\n"
       << "  status=$?\n"
       << "done\n"
       << "echo $status > '" << out << "/status'\n"
       << "stty -g > '" << out << "/stty-after'\n"
       << ": > '" << out << "/done'\n"
       << "exec sleep 600\n";
  // Flushes the script to disk before the shell opens it.
  file.close();
  // dash, not bash: a non-interactive bash ends a job that stops again after its "fg" (it
  // sends SIGTERM and SIGCONT), so a second stop could not be tested.
  const std::string command = "dash '" + script + "'";
  // ASSERT_TRUE returns from its function, which a constructor does not allow; after a failed
  // start the test goes on.
  EXPECT_TRUE(tmux_.Start(options.columns, options.rows,
                          options.wrapper.empty() ? command : options.wrapper + " " + command,
                          out + "/terminal"))
      << "tmux did not start";
}

ProgramRun::~ProgramRun() { TestSupport::RemoveDirectoryTree(output_directory_); }

bool ProgramRun::WaitForStop() {
  return WaitUntil([this] { return Exists(output_directory_ + "/stopped"); });
}

// The script looks for this file every 0.02 s, but only during a stop: created earlier, it would
// let the next stop pass at once.
void ProgramRun::Continue() { std::ofstream(output_directory_ + "/continue").close(); }

pid_t ProgramRun::Pid() {
  if (pid_ > 0) return pid_;
  // Waits for content, not existence, because the shell creates the file before echo fills it. A
  // failure is not cached: with `pid_` at -1 the next call waits again.
  WaitUntil([this] { return !ReadOutput("pid").empty(); });
  const std::string text = ReadOutput("pid");
  pid_ = text.empty() ? -1 : static_cast<pid_t>(std::stol(text));
  return pid_;
}

// Only the sleeps count towards the timeout, not the time spent in `holds`, so conditions that
// call tmux can take longer. `holds` is tried at least twice before the answer is false.
bool ProgramRun::WaitUntil(const std::function<bool()>& holds, int timeout_ms) {
  for (int waited = 0; waited <= timeout_ms; waited += kPollMs) {
    if (holds()) return true;
    SleepMs(kPollMs);
  }
  return holds();
}

bool ProgramRun::WaitForText(int row, int column, const std::string& text, int timeout_ms) {
  return WaitUntil(
      [&] {
        const std::string line = Row(row);
        // Columns count characters; the pane's rows are UTF-8.
        size_t byte = 0;
        for (int skipped = 0; skipped < column && byte < line.size(); ++skipped) {
          ++byte;
          while (byte < line.size() && (static_cast<unsigned char>(line[byte]) & 0xC0) == 0x80) {
            ++byte;
          }
        }
        std::string rest = line.substr(byte);
        if (rest.size() < text.size()) rest.resize(text.size(), ' ');
        return rest.compare(0, text.size(), text) == 0;
      },
      timeout_ms);
}

bool ProgramRun::WaitForEnd(int timeout_ms) {
  return WaitUntil([this] { return Exists(output_directory_ + "/done"); }, timeout_ms);
}

// -1 until the script has written the status, a value no shell status takes.
int ProgramRun::ExitStatus() {
  const std::string text = ReadOutput("status");
  return text.empty() ? -1 : std::stoi(text);
}

std::string ProgramRun::SttyBefore() { return ReadOutput("stty-before"); }
std::string ProgramRun::SttyAfter() { return ReadOutput("stty-after"); }

std::string ProgramRun::Row(int row) {
  const std::vector<std::string> rows = tmux_.Rows();
  return row < static_cast<int>(rows.size()) ? rows[static_cast<size_t>(row)] : "";
}

std::string ProgramRun::Output() { return ReadFile(output_directory_ + "/terminal"); }

std::string ProgramRun::ReadOutput(const std::string& name) {
  return Trimmed(ReadFile(output_directory_ + "/" + name));
}

bool ProcessStopped(pid_t pid) {
  const std::string stat = ReadFile("/proc/" + std::to_string(pid) + "/stat");
  // The process name stands in parentheses and may contain ")" itself, hence the search from the
  // end. In "42 (sh) T 1" it finds index 6, and the state letter is at 8. A process that is gone
  // gives an empty text and false.
  const size_t name_end = stat.rfind(')');
  return name_end != std::string::npos && name_end + 2 < stat.size() && stat[name_end + 2] == 'T';
}

std::string SttyOf(const std::string& tty) { return Trimmed(Run({"stty", "-g", "-F", tty})); }

int UnreadInput(const std::string& tty) {
  // O_NOCTTY keeps the pane's terminal from becoming the test's controlling terminal.
  const int fd = open(tty.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return -1;
  int unread = -1;
  // FIONREAD reports the queued bytes without taking them from the program.
  if (ioctl(fd, FIONREAD, &unread) != 0) unread = -1;
  close(fd);
  return unread;
}

}  // namespace E2e
