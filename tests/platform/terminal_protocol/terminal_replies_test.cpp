/*
 * Checks how the answers to the start-up questions are taken out of the terminal's input and what
 * they tell about the alternate screen. The helper Extract works on a copy of the input and
 * returns the replies found with the bytes left over; handing both to the next call continues an
 * exchange split across reads. Two equal cursor reports mean that leaving the alternate screen
 * brought the cursor back, so it works, and two different ones that it was ignored.
 */
#include "platform/terminal_protocol/terminal_replies.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using TerminalReplies::AlternateScreen;

struct Picked {
  TerminalReplies::Replies replies;
  std::string left;
};

Picked Extract(const std::string& text, const TerminalReplies::Replies& so_far = {}) {
  Picked picked{so_far, text};
  size_t length = picked.left.size();
  // The bytes are edited in place and length shrinks to what remains, so the string must be cut to
  // it afterwards or old bytes would trail behind.
  TerminalReplies::Extract(reinterpret_cast<uint8_t*>(picked.left.data()), length, picked.replies);
  picked.left.resize(length);
  return picked;
}

std::string Reports(const TerminalReplies::Replies& replies) {
  std::string text;
  // Two reports read as "1,1 2,2 ", and the expected strings keep the space at the end.
  for (size_t i = 0; i < replies.cursor_reports; ++i) {
    text += std::to_string(replies.cursor[i].row) + "," + std::to_string(replies.cursor[i].column) +
            " ";
  }
  return text;
}

// The answers as real terminals gave them (after the cursor was put at row 5, column 9), and
// with keys typed before, between and after them, which stay in order.
TEST(TerminalRepliesTest, TheAnswersComeOutAndTellWhetherTheAlternateScreenWorks) {
  struct Case {
    const char* what;
    const char* bytes;
    const char* left;
    const char* reports;
    bool primary;
    AlternateScreen alternate;
  };
  // The verdict needs two cursor reports but not the attributes answer: one report leaves it
  // unknown, while two equal ones suffice without it.
  const Case cases[] = {
      {"GNU screen", "\x1b[1;1R\x1b[2;2R\x1b[?1;2c", "", "1,1 2,2 ", true,
       TerminalReplies::kAlternateIgnored},
      {"GNU screen, altscreen on", "\x1b[5;9R\x1b[5;9R\x1b[?1;2c", "", "5,9 5,9 ", true,
       TerminalReplies::kAlternateWorks},
      {"tmux", "\x1b[5;9R\x1b[5;9R\x1b[?1;2c", "", "5,9 5,9 ", true,
       TerminalReplies::kAlternateWorks},
      {"started at the top left", "\x1b[1;1R\x1b[1;1R\x1b[?62;22c", "", "1,1 1,1 ", true,
       TerminalReplies::kAlternateWorks},
      {"keys typed around them", "a\x1b[1;1Rb\x1b[A\x1b[2;2R\x1b[?6cc", "ab\x1b[Ac", "1,1 2,2 ",
       true, TerminalReplies::kAlternateIgnored},
      {"only the attributes", "\x1b[?6c", "", "", true, TerminalReplies::kAlternateUnknown},
      {"the rest yet to come", "\x1b[3;4R\x1b[3;", "\x1b[3;", "3,4 ", false,
       TerminalReplies::kAlternateUnknown},
      {"nothing", "", "", "", false, TerminalReplies::kAlternateUnknown},
      // Keys that look like answers: F3 (no column), Shift-F3 after the last answer.
      {"F3 forms", "\x1b[R\x1b[;2R\x1b[?6c\x1b[1;2R", "\x1b[R\x1b[;2R\x1b[1;2R", "", true,
       TerminalReplies::kAlternateUnknown},
      {"more reports than asked", "\x1b[1;1R\x1b[1;1R\x1b[1;2R", "\x1b[1;2R", "1,1 1,1 ", false,
       TerminalReplies::kAlternateWorks},
      {"other answers stay", "\x1b[>83;40900;0c\x1b[?1;2$y", "\x1b[>83;40900;0c\x1b[?1;2$y", "",
       false, TerminalReplies::kAlternateUnknown},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Picked picked = Extract(c.bytes);
    EXPECT_EQ(picked.left, c.left);
    EXPECT_EQ(Reports(picked.replies), c.reports);
    EXPECT_EQ(picked.replies.primary_seen, c.primary);
    EXPECT_EQ(TerminalReplies::AlternateScreenOf(picked.replies), c.alternate);
  }
}

TEST(TerminalRepliesTest, AnAnswerSplitAcrossReadsIsCompletedByTheNext) {
  const Picked first = Extract("x\x1b[1;1R\x1b[2");
  ASSERT_EQ(first.left, "x\x1b[2");
  // The unfinished start goes in front of the new bytes, and the first replies go in as well, or
  // the report from 1,1 would be lost and nothing could be compared.
  const Picked second = Extract(first.left + ";2R\x1b[?1;2cy", first.replies);
  EXPECT_EQ(second.left, "xy");
  EXPECT_TRUE(second.replies.primary_seen);
  EXPECT_EQ(TerminalReplies::AlternateScreenOf(second.replies), TerminalReplies::kAlternateIgnored);
}

// Each cursor question passes through the alternate screen to a place of its own, so that a
// terminal that ignores the alternate screen reports two places whatever the start.
TEST(TerminalRepliesTest, TheQuestionsMoveTheCursorToDifferentPlaces) {
  std::string places;
  for (const TerminalReplies::Question& question : TerminalReplies::kQuestions) {
    const std::string bytes = question.bytes;
    if (question.answer != TerminalReplies::kCursorReport) continue;
    EXPECT_EQ(bytes.rfind("\x1b[?1049h", 0), 0u) << bytes.substr(1);
    // The sequence that enters the alternate screen is 8 bytes long, so the search for the cursor
    // move begins right after it.
    const size_t move = bytes.find('H', 8);
    ASSERT_NE(move, std::string::npos);
    // The cursor leaves the alternate screen before the question is asked; a terminal that knows
    // this mode has then restored the old place.
    EXPECT_EQ(bytes.substr(move + 1), "\x1b[?1049l\x1b[6n");
    const std::string place = bytes.substr(8, move - 8);
    EXPECT_EQ(places.find(place + "|"), std::string::npos) << "twice: " << place.substr(1);
    places += place + "|";
  }
  EXPECT_EQ(TerminalReplies::kCursorReportCount, 2u);
}

}  // namespace
