#include "platform/terminal/start_up_query.h"

#include <errno.h>
#include <poll.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#include "platform/terminal/terminal_control.h"
#include "platform/terminal/terminal_signals.h"

namespace StartUpQuery {
namespace {

// Microseconds, so that the wait is the whole bound, not up to a millisecond less.
int64_t NowUs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

constexpr size_t QuestionsLength() {
  size_t length = 0;
  for (const TerminalReplies::Question& question : TerminalReplies::kQuestions) {
    for (const char* byte = question.bytes; *byte != '\0'; ++byte) ++length;
  }
  return length;
}
constexpr size_t kQuestionsLength = QuestionsLength();

// All the questions, for one write: the terminal then answers them in one go. The questions
// that are control strings (the cursor style, 24-bit colour) are asked only of a terminal
// that sets its cursor by DECSCUSR: the Linux console knows no control strings and would
// show their text.
struct Questions {
  uint8_t bytes[kQuestionsLength];
  size_t length;
};
Questions JoinQuestions(bool ask_control_strings) {
  Questions questions{};
  for (const TerminalReplies::Question& question : TerminalReplies::kQuestions) {
    const bool control_string = question.answer == TerminalReplies::kCursorStyle ||
                                question.answer == TerminalReplies::kDirectColour ||
                                question.answer == TerminalReplies::kCursorColour;
    if (control_string && !ask_control_strings) continue;
    const size_t size = strlen(question.bytes);
    memcpy(questions.bytes + questions.length, question.bytes, size);
    questions.length += size;
  }
  return questions;
}

}  // namespace

void Send(Result& result) {
  result = Result{};
  result.replies.utf8 = TerminalControl::CurrentCapabilities().utf8;
  result.asked_at_us = NowUs();
  const Questions questions =
      JoinQuestions(TerminalControl::CurrentCapabilities().cursor_style == ScreenWriter::kDecscusr);
  result.asked = TerminalControl::WriteAll(questions.bytes, questions.length);
}

void Await(Result& result) {
  if (!result.asked) return;
  const int64_t start_us = result.asked_at_us;
  const int input = TerminalControl::InputFd();
  while (!result.replies.primary_seen && !TerminalSignals::BreakRequested() &&
         result.typed_length < kTypedCapacity) {
    // Once the time is up, only what has come already is read.
    const int64_t left_us = int64_t{kLongestWaitMs} * 1000 - (NowUs() - start_us);
    const int64_t left_ms = left_us > 0 ? (left_us + 999) / 1000 : 0;
    const int ready = TerminalControl::WaitReady(input, POLLIN, -1, static_cast<int>(left_ms));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) break;
    const ssize_t count =
        read(input, result.typed + result.typed_length, kTypedCapacity - result.typed_length);
    if (count < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (count <= 0) break;  // the terminal is gone: the key reading finds out
    result.typed_length += static_cast<size_t>(count);
    TerminalReplies::Extract(result.typed, result.typed_length, result.replies);
  }
  result.waited_ms = static_cast<uint32_t>((NowUs() - start_us) / 1000);
}

void Ask(Result& result) {
  Send(result);
  Await(result);
}

}  // namespace StartUpQuery
