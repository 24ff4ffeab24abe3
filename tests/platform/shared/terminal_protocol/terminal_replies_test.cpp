#include "platform/shared/terminal_protocol/terminal_replies.h"

#include <gtest/gtest.h>
#include <vterm.h>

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
  TerminalReplies::Extract(reinterpret_cast<uint8_t*>(picked.left.data()), length, picked.replies);
  picked.left.resize(length);
  return picked;
}

std::string Reports(const TerminalReplies::Replies& replies) {
  std::string text;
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
      {"other answers stay", "\x1b[>83;40900;0c\x1b[?1;2$y", "\x1b[?1;2$y", "", false,
       TerminalReplies::kAlternateUnknown},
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

// The kitty keyboard flags and the secondary attributes come out too, once each: the flags
// tell that the protocol is there, the attributes' type which terminal it is.
TEST(TerminalRepliesTest, TheKittyFlagsAndTheTerminalsTypeAreTaken) {
  struct Case {
    const char* what;
    const char* bytes;
    const char* left;
    bool kitty;
    uint16_t flags;
    bool gnu_screen;
  };
  const Case cases[] = {
      {"kitty", "\x1b[?0u\x1b[>1;4000;29c\x1b[?62;22c", "", true, 0, false},
      {"flags already pushed", "\x1b[?1u\x1b[?62c", "", true, 1, false},
      {"GNU screen", "\x1b[>83;40900;0c\x1b[?1;2c", "", false, 0, true},
      {"tmux", "\x1b[>84;0;0c\x1b[?1;2c", "", false, 0, false},
      {"a second answer stays", "\x1b[?0u\x1b[?1u", "\x1b[?1u", true, 0, false},
      {"no flags, no answer", "\x1b[?u", "\x1b[?u", false, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Picked picked = Extract(c.bytes);
    EXPECT_EQ(picked.left, c.left);
    EXPECT_EQ(picked.replies.kitty_flags_seen, c.kitty);
    EXPECT_EQ(picked.replies.kitty_flags, c.flags);
    EXPECT_EQ(TerminalReplies::IsGnuScreen(picked.replies), c.gnu_screen);
  }
}

// The cursor style's answer (DECRQSS): the style where the terminal tells it, seen without a
// style where it says it cannot; older xterms swap 0 and 1, so the body tells.
TEST(TerminalRepliesTest, TheCursorStyleIsTakenFromItsAnswer) {
  struct Case {
    const char* bytes;
    const char* left;
    bool seen;
    bool known;
    uint8_t style;
  };
  const Case cases[] = {
      {"\x1bP1$r2 q\x1b\\\x1b[?62c", "", true, true, 2},
      {"\x1bP1$r0 q\x1b\\", "", true, true, 0},
      {"\x1bP0$r5 q\x1b\\", "", true, true, 5},
      {"\x1bP0$r\x1b\\", "", true, false, 0},
      {"\x1bP1$r9 q\x1b\\", "", true, false, 0},
      {"a\x1bP1$r1 q\x1b\\b", "ab", true, true, 1},
      {"\x1bP1$r0m\x1b\\", "", true, false, 0},         // an answer to another question: no style
      {"\x1bP1$r2 qx\x1b\\", "", true, false, 0},       // bytes after the style's own
      {"\x1bP1$r2 q", "\x1bP1$r2 q", false, false, 0},  // the rest yet to come
      {"\x1bP2$r2 q\x1b\\", "\x1bP2$r2 q\x1b\\", false, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes + 1);
    const Picked picked = Extract(c.bytes);
    EXPECT_EQ(picked.left, c.left);
    EXPECT_EQ(picked.replies.cursor_style_seen, c.seen);
    EXPECT_EQ(picked.replies.cursor_style_known, c.known);
    EXPECT_EQ(picked.replies.cursor_style, c.style);
  }
}

// Whether the terminal has 24-bit colour (XTGETTCAP for RGB): only a valid answer that names
// it says so; a refusal is an answer too.
TEST(TerminalRepliesTest, TwentyFourBitColourIsTakenFromItsAnswer) {
  struct Case {
    const char* bytes;
    const char* left;
    bool seen;
    bool direct;
  };
  const Case cases[] = {
      {"\x1bP1+r524742\x1b\\", "", true, true},
      {"\x1bP1+r524742=38\x1b\\", "", true, true},
      {"\x1bP0+r524742\x1b\\", "", true, false},
      {"\x1bP0+r\x1b\\", "", true, false},
      {"\x1bP1+r524743\x1b\\", "", true, false},
      {"\x1bP1+r5247\x1b\\", "", true, false},
      {"\x1bP1+r524742", "\x1bP1+r524742", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes + 1);
    const Picked picked = Extract(c.bytes);
    EXPECT_EQ(picked.left, c.left);
    EXPECT_EQ(picked.replies.direct_colour_seen, c.seen);
    EXPECT_EQ(picked.replies.direct_colour, c.direct);
    EXPECT_FALSE(picked.replies.cursor_style_seen);
  }
}

// A VT220-class terminal in 8-bit mode answers with C1 controls: the bytes 90h, 9Bh and 9Ch
// in an 8-bit locale, C2 90, C2 9B and C2 9C in UTF-8. They come out as the 7-bit ones, the
// primary attributes end the exchange, and what is no answer stays (an A with circumflex,
// C2 in Latin-1, typed before one).
TEST(TerminalRepliesTest, AnswersInEightBitFormComeOutAsTheSevenBitOnes) {
  struct Case {
    bool utf8;
    const char* bytes;
    const char* left;
  };
  const Case cases[] = {
      {false,
       "\x9b"
       "5;9R\x9b"
       "5;9R\x90"
       "1$r4 q\x9c\x90"
       "1+r524742\x9c\x9b>1;2c\x9b?64;1c",
       ""},
      {true,
       "\xc2\x9b"
       "5;9R\xc2\x9b"
       "5;9R\xc2\x90"
       "1$r4 q\xc2\x9c\xc2\x90"
       "1+r524742\xc2\x9c"
       "\xc2\x9b>1;2c\xc2\x9b?64;1c",
       ""},
      {false,
       "\xc2\x9b"
       "5;9R\x9b"
       "5;9R\x90"
       "1$r4 q\x1b\\\x1bP1+r524742\x9c\x9b>1;2c\x9b?64;1c",
       "\xc2"},
      // The other locale's form is no answer: in UTF-8 a lone 9Bh is no control.
      {true,
       "\x9b"
       "5;9R",
       "\x9b"
       "5;9R"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    TerminalReplies::Replies so_far{};
    so_far.utf8 = c.utf8;
    const Picked picked = Extract(c.bytes, so_far);
    EXPECT_EQ(picked.left, c.left);
    if (*c.left == '\x9b') continue;
    EXPECT_EQ(Reports(picked.replies), "5,9 5,9 ");
    EXPECT_TRUE(picked.replies.cursor_style_known);
    EXPECT_EQ(picked.replies.cursor_style, 4);
    EXPECT_TRUE(picked.replies.direct_colour);
    EXPECT_EQ(picked.replies.terminal_type, 1);
    EXPECT_TRUE(picked.replies.primary_seen);
  }
  TerminalReplies::Replies replies{};
  replies.utf8 = true;
  const std::string head =
      "\xc2\x90"
      "1$r";
  EXPECT_TRUE(TerminalReplies::BeginsAnswer(reinterpret_cast<const uint8_t*>(head.data()),
                                            head.size(), replies));
}

// The cursor's colour (OSC 12), by name as the terminal gives it, ended by ST or BEL, so that
// the end can put it back.
TEST(TerminalRepliesTest, TheCursorColourIsTakenByItsName) {
  struct Case {
    const char* bytes;
    const char* left;
    const char* name;  // null: not seen
  };
  const std::string long_name(41, 'c');
  const std::string too_long = "\x1b]12;" + long_name + "\x1b\\";
  const Case cases[] = {
      {"\x1b]12;rgb:cccc/cccc/cccc\x1b\\", "", "rgb:cccc/cccc/cccc"},
      {"\x1b]12;rgb:cc/cc/cc\x07", "", "rgb:cc/cc/cc"},
      {"\x9d"
       "12;#ffffff\x9c",
       "", "#ffffff"},
      {"\x1b]12;\x1b\\", "\x1b]12;\x1b\\", nullptr},  // no name: no answer
      {"\x1b]11;rgb:0/0/0\x07", "\x1b]11;rgb:0/0/0\x07", nullptr},
      {too_long.c_str(), too_long.c_str(), nullptr},
      {"\x1b]12;rgb:cc", "\x1b]12;rgb:cc", nullptr},  // the rest yet to come
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes + 1);
    const Picked picked = Extract(c.bytes);
    EXPECT_EQ(picked.left, c.left);
    EXPECT_EQ(picked.replies.cursor_colour_seen, c.name != nullptr);
    if (c.name != nullptr) {
      EXPECT_EQ(std::string(picked.replies.cursor_colour, picked.replies.cursor_colour_length),
                c.name);
    }
  }
}

// The start of an answer given up on, and its rest coming alone much later.
TEST(TerminalRepliesTest, TheRestOfAnAnswerIsKnownByItsStart) {
  TerminalReplies::Replies replies{};
  const std::string head = "\x1b[10";
  const auto* head_bytes = reinterpret_cast<const uint8_t*>(head.data());
  EXPECT_TRUE(TerminalReplies::BeginsAnswer(head_bytes, head.size(), replies));
  EXPECT_FALSE(TerminalReplies::BeginsAnswer(head_bytes, 1, replies)) << "a lone Esc";
  EXPECT_TRUE(TerminalReplies::MayBeginAnswer(head_bytes, 1, replies)) << "a lone Esc";
  for (const char* lone : {"\x9b", "\x90", "\x9d"}) {
    EXPECT_TRUE(TerminalReplies::MayBeginAnswer(reinterpret_cast<const uint8_t*>(lone), 1, replies))
        << "an 8-bit control alone";
  }
  EXPECT_FALSE(
      TerminalReplies::MayBeginAnswer(reinterpret_cast<const uint8_t*>("\xe9"), 1, replies))
      << "a Latin-1 letter";
  const std::string keys = "5";
  EXPECT_EQ(TerminalReplies::TakeAnswerTail(head_bytes, head.size(),
                                            reinterpret_cast<const uint8_t*>(keys.data()),
                                            keys.size(), replies),
            0u);
  const std::string tail = ";1R7";
  EXPECT_EQ(TerminalReplies::TakeAnswerTail(head_bytes, head.size(),
                                            reinterpret_cast<const uint8_t*>(tail.data()),
                                            tail.size(), replies),
            3u);
  EXPECT_EQ(Reports(replies), "10,1 ");
}

TEST(TerminalRepliesTest, AnAnswerSplitAcrossReadsIsCompletedByTheNext) {
  const Picked first = Extract("x\x1b[1;1R\x1b[2");
  ASSERT_EQ(first.left, "x\x1b[2");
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
    const size_t move = bytes.find('H', 8);
    ASSERT_NE(move, std::string::npos);
    EXPECT_EQ(bytes.substr(move + 1), "\x1b[?1049l\x1b[6n");
    const std::string place = bytes.substr(8, move - 8);
    EXPECT_EQ(places.find(place + "|"), std::string::npos) << "twice: " << place.substr(1);
    places += place + "|";
  }
  EXPECT_EQ(TerminalReplies::kCursorReportCount, 2u);
}

// A terminal that does not parse DCS (PuTTY's pterm, qterminal, cool-retro-term) takes ESC P
// and ST and prints what stands between them. Played in libvterm with those controls taken
// out: the shell's screen is as it was after the questions, nothing of them anywhere.
TEST(TerminalRepliesTest, NoQuestionShowsOnATerminalThatPrintsControlStrings) {
  std::string questions;
  for (const TerminalReplies::Question& question : TerminalReplies::kQuestions) {
    questions += question.bytes;
  }
  for (const std::string control : {"\x1bP", "\x1b\\"}) {
    for (size_t at = questions.find(control); at != std::string::npos;
         at = questions.find(control, at)) {
      questions.erase(at, control.size());
    }
  }
  VTerm* terminal = vterm_new(25, 80);
  vterm_set_utf8(terminal, 1);
  VTermScreen* screen = vterm_obtain_screen(terminal);
  vterm_screen_enable_altscreen(screen, 1);
  vterm_screen_reset(screen, 1);
  const std::string shell = "$ bmedit\r\n";
  vterm_input_write(terminal, shell.data(), shell.size());
  vterm_input_write(terminal, questions.data(), questions.size());
  for (int row = 0; row < 25; ++row) {
    char text[81] = {};
    const size_t length = vterm_screen_get_text(screen, text, 80, VTermRect{row, row + 1, 0, 80});
    std::string line(text, length);
    while (!line.empty() && line.back() == ' ') line.pop_back();
    EXPECT_EQ(line, row == 0 ? "$ bmedit" : "") << "row " << row;
  }
  VTermPos cursor{};
  vterm_state_get_cursorpos(vterm_obtain_state(terminal), &cursor);
  EXPECT_EQ(cursor.row, 1);
  EXPECT_EQ(cursor.col, 0);
  vterm_free(terminal);
}

}  // namespace
