// terminal_state_probe <file>: asks the terminal it runs in for the state that a program
// must leave as it found it, and writes each answer to <file>, one "<name> <answer>" a line,
// the answer's bytes as CaseTable::Printable shows them (empty when the terminal gave none).
//
// Each question is sent with the primary attributes' question after it: every terminal of
// the VT100 family answers that one, and in order, so whatever comes before its answer is the
// answer to the question (or nothing, where the terminal does not know it). The terminal's
// settings are put back as they were before the probe ends.
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <stdio.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <string>

#include "platform/shared/terminal_protocol/terminal_replies.h"

namespace {

// Longest wait for the primary attributes after one question: a busy machine is slow.
constexpr int kAnswerTimeoutMs = 5000;

struct Question {
  const char* name;
  const char* bytes;
};

constexpr Question kQuestions[] = {
    // Where DECRQM has no answer: the cursor that the screen shown saved last. On entering the
    // alternate screen a program saves the main screen's cursor (where the probe before the
    // run left it, at "cursor" below), and leaving it puts that cursor back; the alternate
    // screen's own saved cursor is elsewhere. Asked first, before the probe moves the cursor.
    {"saved_cursor",
     "\x1b"
     "8\x1b[6n"},
    {"cursor_style", "\x1bP$q q\x1b\\"},   // DECRQSS for DECSCUSR
    {"kitty_flags", "\x1b[?u"},            // the keyboard protocol's flags
    {"cursor_colour", "\x1b]12;?\x1b\\"},  // OSC 12: the cursor's colour
    {"alternate_screen", "\x1b[?1049$p"},  // DECRQM: 1 set, 2 reset
    {"autowrap", "\x1b[?7$p"},             // DECRQM for DECAWM
    {"cursor_keys", "\x1b[?1$p"},          // DECRQM for DECCKM: the cursor keys' forms
    {"keypad", "\x1b[?66$p"},              // DECRQM for DECNKM: the keypad's forms
    // Where DECRQM has no answer: two characters written from the last column, then the
    // cursor's place; the second wraps to column 2 of the next row only with autowrap on.
    {"autowrap_column", "\r\n\x1b[999C__\x1b[6n"},
    // Whether anything of the program's start-up questions shows: asked as the program asks
    // them (QuestionsShown), before the probe moves the cursor to where it leaves it.
    {"questions_shown", nullptr},
    // Where the probe leaves the cursor: where a program run next starts.
    {"cursor", "\r\x1b[K\x1b[6n"},
};

std::string Printable(const std::string& bytes) {
  std::string text;
  for (const char ch : bytes) {
    const auto byte = static_cast<unsigned char>(ch);
    if (byte >= 0x20 && byte < 0x7F && byte != '\\') {
      text += ch;
    } else {
      char escaped[8];
      snprintf(escaped, sizeof escaped, "\\x%02X", byte);
      text += escaped;
    }
  }
  return text;
}

bool WriteAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t wrote = write(fd, bytes.data() + done, bytes.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return false;
    done += static_cast<size_t>(wrote);
  }
  return true;
}

// The end of the primary attributes' answer (ESC [ ? ... c) in `bytes`, or npos.
size_t AttributesEnd(const std::string& bytes, size_t& start) {
  for (size_t at = bytes.find("\x1b[?"); at != std::string::npos;
       at = bytes.find("\x1b[?", at + 1)) {
    size_t end = at + 3;
    while (end < bytes.size() && ((bytes[end] >= '0' && bytes[end] <= '9') || bytes[end] == ';'))
      ++end;
    if (end < bytes.size() && bytes[end] == 'c') {
      start = at;
      return end + 1;
    }
  }
  return std::string::npos;
}

// Sends `question` and the primary attributes' question; what came before their answer.
bool Ask(int tty, const char* question, std::string& answer) {
  if (!WriteAll(tty, std::string(question) + "\x1b[c")) return false;
  std::string got;
  for (int waited = 0; waited < kAnswerTimeoutMs;) {
    size_t start = 0;
    if (AttributesEnd(got, start) != std::string::npos) {
      answer = got.substr(0, start);
      return true;
    }
    pollfd readable{tty, POLLIN, 0};
    timespec before{};
    clock_gettime(CLOCK_MONOTONIC, &before);
    const int ready = poll(&readable, 1, kAnswerTimeoutMs - waited);
    timespec after{};
    clock_gettime(CLOCK_MONOTONIC, &after);
    waited += static_cast<int>((after.tv_sec - before.tv_sec) * 1000 +
                               (after.tv_nsec - before.tv_nsec) / 1000000);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) break;
    char block[256];
    const ssize_t read_bytes = read(tty, block, sizeof block);
    if (read_bytes <= 0) break;
    got.append(block, static_cast<size_t>(read_bytes));
  }
  return false;
}

// The first and the last cursor report in `answer` ("row;column"), empty where none came.
std::string NthReport(const std::string& answer, bool last) {
  std::string found;
  for (size_t at = answer.find("\x1b["); at != std::string::npos;
       at = answer.find("\x1b[", at + 1)) {
    size_t end = at + 2;
    while (end < answer.size() &&
           ((answer[end] >= '0' && answer[end] <= '9') || answer[end] == ';'))
      ++end;
    if (end < answer.size() && answer[end] == 'R') {
      found = answer.substr(at + 2, end - at - 2);
      if (!last) return found;
    }
  }
  return found;
}

// The program's questions (all but the primary attributes, which Ask adds) between two
// cursor reports: "none" where the cursor came back to where it was, else where it went: a
// terminal that shows the text of a question moves the cursor over it.
bool QuestionsShown(int tty, std::string& answer) {
  std::string questions = "\x1b[6n";
  for (size_t i = 0; i + 1 < TerminalReplies::kQuestionCount; ++i) {
    questions += TerminalReplies::kQuestions[i].bytes;
  }
  std::string got;
  if (!Ask(tty, (questions + "\x1b[6n").c_str(), got)) return false;
  const std::string before = NthReport(got, false);
  const std::string after = NthReport(got, true);
  answer = before == after ? "none" : "moved from " + before + " to " + after;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: terminal_state_probe <file>\n");
    return 2;
  }
  const int tty = open("/dev/tty", O_RDWR | O_NOCTTY);
  if (tty < 0) {
    perror("terminal_state_probe: /dev/tty");
    return 1;
  }
  termios found{};
  if (tcgetattr(tty, &found) != 0) {
    perror("terminal_state_probe: tcgetattr");
    return 1;
  }
  termios raw = found;
  cfmakeraw(&raw);
  raw.c_oflag = found.c_oflag;  // newlines as the shell writes them
  tcsetattr(tty, TCSAFLUSH, &raw);
  std::string report;
  int status = 0;
  for (const Question& question : kQuestions) {
    std::string answer;
    const bool asked =
        question.bytes == nullptr ? QuestionsShown(tty, answer) : Ask(tty, question.bytes, answer);
    if (!asked) {
      status = 1;
      answer = "(no primary attributes)";
    }
    report += std::string(question.name) + " " +
              (question.bytes == nullptr ? answer : Printable(answer)) + "\n";
  }
  tcsetattr(tty, TCSADRAIN, &found);
  FILE* file = fopen(argv[1], "w");
  if (file == nullptr || fputs(report.c_str(), file) < 0 || fclose(file) != 0) {
    perror("terminal_state_probe: the report");
    return 1;
  }
  return status;
}
