// The real build/bmedit on a pseudo-terminal of the test's own, the test playing the terminal
// emulator: it reads everything the program writes, answers (or does not answer) its
// questions, and types bytes exactly when it chooses, which tmux cannot do.
#pragma once

#include <sys/types.h>

#include <string>

namespace E2e {

struct PtyOptions {
  const char* term = "xterm-256color";
  // Descriptors the program inherits open, from 3 up to this one (0: none but its terminal).
  int inherit_up_to = 0;
  const char* colorterm = nullptr;  // COLORTERM; unset when null
};

class PtyRun {
 public:
  // Starts the program in `game_directory` on an 80x25 pseudo-terminal in a UTF-8 locale.
  PtyRun(const std::string& game_directory, const PtyOptions& options = PtyOptions());
  ~PtyRun();  // kills the program if it still runs
  PtyRun(const PtyRun&) = delete;
  PtyRun& operator=(const PtyRun&) = delete;

  bool Started() const { return pid_ > 0; }
  pid_t Pid() const { return pid_; }
  // Reads until what was shown holds `text` at or after `from`; false when it did not come
  // within `patience_ms` or the program's side closed.
  bool ReadUntil(const std::string& text, size_t from = 0, int patience_ms = 8000);
  // Reads what comes within `milliseconds`.
  void ReadFor(int milliseconds);
  // Types `bytes` at once, in one write.
  void Type(const std::string& bytes);
  // The terminal's new size, as a user resizing its window (the program gets SIGWINCH).
  void Resize(int columns, int rows);
  // The terminal goes away: its side is closed, the program's input ends.
  void Hangup();
  // Everything the program has written that was read.
  const std::string& Shown() const { return shown_; }
  // Waits for the program to end: its exit status, 128 + n for death by signal n, -1 when it
  // still runs after `timeout_ms`. What it writes meanwhile is read only with `reading`.
  int WaitForExit(int timeout_ms, bool reading = true);

 private:
  // Reads what comes within `wait_ms`; false once the program's side has closed.
  bool ReadSome(int wait_ms);

  pid_t pid_ = -1;
  int master_ = -1;
  std::string shown_;
  int status_ = -1;
};

// How often `part` occurs in `text` from `from` on.
size_t CountOf(const std::string& text, const std::string& part, size_t from = 0);

}  // namespace E2e
