#include "platform/terminal_protocol/key_stream.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/terminal_protocol/pc_keys.h"
#include "platform/terminal_protocol/terminal_replies.h"
#include "tests/platform/terminal_protocol/key_cases.h"

namespace {

constexpr uint16_t kEsc = 0x011B;
constexpr uint16_t kLetterZ = 0x2C7A;

void Feed(const std::string& bytes, uint64_t now_ms) {
  KeyStream::Feed(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), now_ms);
}

std::vector<uint16_t> TakeAll() {
  std::vector<uint16_t> keys;
  while (KeyStream::KeyCount() > 0) keys.push_back(KeyStream::TakeKey());
  return keys;
}

std::vector<uint16_t> Expected(const KeyCases::Case& key) {
  std::vector<uint16_t> keys;
  if (key.outcome == KeyDecoder::kKey) keys.push_back(key.key_word);
  keys.push_back(kLetterZ);
  return keys;
}

class KeyStreamTest : public testing::Test {
 protected:
  void SetUp() override { KeyStream::Reset(true, KeyStream::kDefaultEscapeDelayMs); }
};

// A read can end anywhere in a sequence; the halves decode as if they had come together.
TEST_F(KeyStreamTest, EverySequenceSplitAtEveryByteDecodesAsIfWhole) {
  for (const KeyCases::Case& key : KeyCases::kCases) {
    const std::string bytes = std::string(key.bytes) + "z";
    for (size_t split = 1; split < bytes.size(); ++split) {
      SCOPED_TRACE(KeyCases::Describe(key) + " split after " + std::to_string(split));
      KeyStream::Reset(true, KeyStream::kDefaultEscapeDelayMs);
      Feed(bytes.substr(0, split), 1000);
      KeyStream::Expire(1010);  // a pause shorter than the Esc delay between the reads
      Feed(bytes.substr(split), 1010);
      EXPECT_EQ(TakeAll(), Expected(key));
      EXPECT_EQ(KeyStream::BreakSeen(), key.outcome == KeyDecoder::kBreak);
    }
  }
}

TEST_F(KeyStreamTest, ByteByByteWithinTheEscDelayDecodesAsIfWhole) {
  for (const KeyCases::Case& key : KeyCases::kCases) {
    SCOPED_TRACE(KeyCases::Describe(key));
    KeyStream::Reset(true, KeyStream::kDefaultEscapeDelayMs);
    const std::string bytes = std::string(key.bytes) + "z";
    uint64_t now_ms = 5000;
    for (char byte : bytes) {
      KeyStream::Expire(now_ms);
      Feed(std::string(1, byte), now_ms);
      now_ms += 10;
    }
    EXPECT_EQ(TakeAll(), Expected(key));
  }
}

TEST_F(KeyStreamTest, ALoneEscIsTheEscKeyOnlyOnceTheDelayHasPassed) {
  Feed("\x1b", 100);
  EXPECT_EQ(KeyStream::MsUntilExpiry(100), 50);
  KeyStream::Expire(149);
  EXPECT_EQ(KeyStream::KeyCount(), 0u);
  EXPECT_EQ(KeyStream::MsUntilExpiry(149), 1);
  KeyStream::Expire(150);
  EXPECT_EQ(TakeAll(), std::vector<uint16_t>{kEsc});
  EXPECT_EQ(KeyStream::MsUntilExpiry(150), -1);
}

TEST_F(KeyStreamTest, EscFollowedInTimeIsAltAndLateIsEscThenTheKey) {
  Feed("\x1b", 0);
  KeyStream::Expire(49);
  Feed("x", 49);
  EXPECT_EQ(TakeAll(), std::vector<uint16_t>{0x2D00});

  Feed("\x1b", 1000);
  KeyStream::Expire(1050);
  Feed("x", 1051);
  EXPECT_EQ(TakeAll(), (std::vector<uint16_t>{kEsc, 0x2D78}));
}

TEST_F(KeyStreamTest, TheEscDelayIsTheOneGiven) {
  KeyStream::Reset(true, 300);
  Feed("\x1b", 0);
  KeyStream::Expire(299);
  EXPECT_EQ(KeyStream::KeyCount(), 0u);
  KeyStream::Expire(300);
  EXPECT_EQ(TakeAll(), std::vector<uint16_t>{kEsc});
  // Longer than the time an unfinished sequence may take: still the Esc key.
  KeyStream::Reset(true, 900);
  Feed("\x1b", 0);
  KeyStream::Expire(600);
  EXPECT_EQ(KeyStream::KeyCount(), 0u);
  KeyStream::Expire(900);
  EXPECT_EQ(TakeAll(), std::vector<uint16_t>{kEsc});
}

// Esc saves: the start of a sequence must never turn into it, however long it waits.
TEST_F(KeyStreamTest, AnUnfinishedSequenceIsDroppedAfterHalfASecondAndNeverBecomesEsc) {
  for (const char* start : {"\x1b[", "\x1bO", "\x1b[1;5", "\x1b]0;title", "\x1b\x1b", "\xe2\x94"}) {
    SCOPED_TRACE(KeyCases::Printable(start));
    KeyStream::Reset(true, KeyStream::kDefaultEscapeDelayMs);
    Feed(start, 0);
    KeyStream::Expire(100);
    EXPECT_EQ(KeyStream::KeyCount(), 0u);
    EXPECT_EQ(KeyStream::MsUntilExpiry(100), 400);
    KeyStream::Expire(499);
    EXPECT_EQ(KeyStream::KeyCount(), 0u);
    KeyStream::Expire(500);
    EXPECT_EQ(KeyStream::KeyCount(), 0u);
    EXPECT_EQ(KeyStream::MsUntilExpiry(500), -1);
    Feed("A", 600);  // what follows is a key of its own
    EXPECT_EQ(TakeAll(), std::vector<uint16_t>{0x1E41});
  }
}

// At a stop the terminal's unread input is discarded: the start of a sequence read before it
// must not wait for a rest that will never come, and must never expire into Esc.
TEST_F(KeyStreamTest, DiscardingTheUnfinishedKeyLeavesNoEscAndKeepsTheQueuedKeys) {
  for (const char* start : {"\x1b", "\x1b[", "\x1b[1;5", "\x1bO", "\x1b]0;title", "\xe2\x94"}) {
    SCOPED_TRACE(KeyCases::Printable(start));
    KeyStream::Reset(true, KeyStream::kDefaultEscapeDelayMs);
    Feed(std::string("7") + start, 0);
    KeyStream::DiscardUnfinished();
    EXPECT_EQ(KeyStream::MsUntilExpiry(0), -1);
    KeyStream::Expire(60000);
    Feed("A", 60000);  // after the continue: a key of its own, not the end of the sequence
    EXPECT_EQ(TakeAll(), (std::vector<uint16_t>{0x0837, 0x1E41}));
  }
}

TEST_F(KeyStreamTest, KeysQueueInOrderAndAFullQueueLeavesTheBytesUnread) {
  std::string typed;
  for (int i = 0; i < 100; ++i) typed += static_cast<char>('0' + i % 10);
  size_t fed = 0;
  std::vector<uint16_t> keys;
  while (fed < typed.size()) {
    const size_t room = KeyStream::Room();
    if (room == 0) {
      EXPECT_EQ(KeyStream::KeyCount(), KeyStream::kQueueCapacity);
      keys.push_back(KeyStream::TakeKey());
      continue;
    }
    const size_t count = std::min(room, typed.size() - fed);
    Feed(typed.substr(fed, count), 0);
    fed += count;
  }
  for (uint16_t key : TakeAll()) keys.push_back(key);
  ASSERT_EQ(keys.size(), typed.size());
  for (size_t i = 0; i < keys.size(); ++i) EXPECT_EQ(keys[i] & 0xFF, typed[i]) << i;
}

TEST_F(KeyStreamTest, TheBreakKeyIsSeenAndTheKeysBeforeItStayQueued) {
  Feed("12\x1c", 0);
  EXPECT_TRUE(KeyStream::BreakSeen());
  EXPECT_EQ(TakeAll(), (std::vector<uint16_t>{0x0231, 0x0332}));
  EXPECT_TRUE(KeyStream::BreakSeen());
}

// Answers that come after the start-up exchange gave up waiting are taken out as they come,
// also split across reads, and a key typed between them stays. The same bytes are keys when
// nothing is awaited: before (a report from row 1 is F3) and after the last answer.
TEST_F(KeyStreamTest, LateAnswersToTheStartUpQuestionsAreNoKeys) {
  const uint16_t f3 = PcKeys::ExtendedKeyWord(PcKeys::kF3, PcKeys::kPlain);
  const uint16_t shift_f3 = PcKeys::ExtendedKeyWord(PcKeys::kF3, PcKeys::kShift);
  Feed("\x1b[1;1R", 0);
  EXPECT_EQ(TakeAll(), std::vector<uint16_t>{f3});

  TerminalReplies::Replies so_far{};
  so_far.cursor_reports = 1;
  so_far.cursor[0] = TerminalReplies::Position{1, 1};
  KeyStream::AwaitReplies(so_far);
  Feed("z\x1b[1;", 10);
  KeyStream::Expire(70);  // longer than the Esc delay: still the start of a sequence
  Feed("2R", 80);
  EXPECT_EQ(TakeAll(), std::vector<uint16_t>{kLetterZ});
  Feed("\x1b[?1;2c\x1b[1;2R", 90);
  EXPECT_EQ(TakeAll(), std::vector<uint16_t>{shift_f3});

  TerminalReplies::Replies all{};
  all.primary_seen = true;
  KeyStream::AwaitReplies(all);
  Feed("\x1b[1;2R", 100);
  EXPECT_EQ(TakeAll(), std::vector<uint16_t>{shift_f3});
}

}  // namespace
