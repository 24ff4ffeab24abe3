#include "platform/terminal_protocol/terminal_replies.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Picked {
  TerminalReplies::Replies replies;
  std::string left;
};

Picked Extract(const std::string& text) {
  Picked picked{};
  std::string bytes = text;
  size_t length = bytes.size();
  TerminalReplies::Extract(reinterpret_cast<uint8_t*>(bytes.data()), length, picked.replies);
  picked.left = bytes.substr(0, length);
  return picked;
}

// The answers come out wherever they stand; keys typed before, between and after them stay,
// in order, and so does an answer not complete yet.
TEST(TerminalRepliesTest, AnswersComeOutAndTypedKeysStay) {
  struct Case {
    const char* bytes;
    const char* left;
    bool kitty, secondary, primary;
    uint32_t flags, type, version;
  };
  const Case cases[] = {
      {"\x1b[?1u\x1b[?62;22c", "", true, false, true, 1, 0, 0},  // kitty
      {"\x1b[?62;1;6c", "", false, false, true, 0, 0, 0},        // xterm, no kitty
      {"\x1b[?0u\x1b[>83;40900;0c\x1b[?1;2c", "", true, true, true, 0, 83, 40900},
      {"a\x1b[?0ub\x1b[?6cc", "abc", true, false, true, 0, 0, 0},   // typed ahead and between
      {"\x1b[A\x1b[?6c", "\x1b[A", false, false, true, 0, 0, 0},    // a key is no answer
      {"\x1b[?1u\x1b[?6", "\x1b[?6", true, false, false, 1, 0, 0},  // the rest yet to come
      {"\x1b[?1;2$y\x1b", "\x1b[?1;2$y\x1b", false, false, false, 0, 0, 0},
      {"\x1b[>84;0;0c", "", false, true, false, 0, 84, 0},  // tmux
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes + 1);
    const Picked picked = Extract(c.bytes);
    EXPECT_EQ(picked.left, c.left);
    EXPECT_EQ(picked.replies.kitty_flags_seen, c.kitty);
    EXPECT_EQ(picked.replies.secondary_seen, c.secondary);
    EXPECT_EQ(picked.replies.primary_seen, c.primary);
    EXPECT_EQ(picked.replies.kitty_flags, c.flags);
    EXPECT_EQ(picked.replies.terminal_type, c.type);
    EXPECT_EQ(picked.replies.terminal_version, c.version);
  }
}

TEST(TerminalRepliesTest, AnAnswerSplitAcrossReadsIsCompletedByTheNext) {
  TerminalReplies::Replies replies{};
  std::string bytes = "x\x1b[?6";
  size_t length = bytes.size();
  TerminalReplies::Extract(reinterpret_cast<uint8_t*>(bytes.data()), length, replies);
  ASSERT_FALSE(replies.primary_seen);
  bytes = bytes.substr(0, length) + "2;22cy";
  length = bytes.size();
  TerminalReplies::Extract(reinterpret_cast<uint8_t*>(bytes.data()), length, replies);
  EXPECT_TRUE(replies.primary_seen);
  EXPECT_EQ(bytes.substr(0, length), "xy");
}

}  // namespace
