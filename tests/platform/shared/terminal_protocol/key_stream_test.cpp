#include "platform/shared/terminal_protocol/key_stream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "platform/shared/pc/pc_keys.h"
#include "platform/shared/pc/pc_model.h"
#include "platform/shared/terminal_protocol/terminal_replies.h"
#include "tests/platform/shared/terminal_protocol/key_cases.h"

namespace {

constexpr uint16_t kEsc = 0x011B;
constexpr uint16_t kLetterZ = 0x2C7A;

void Feed(const std::string& bytes, uint64_t now_ms) {
  KeyStream::Feed(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), now_ms);
}

// The PC that the stream types into, its break key armed as the terminal program arms it.
PcModel::State g_pc;

void Reset(bool utf8, uint32_t escape_delay_ms) {
  PcModel::Attach(g_pc);
  PcModel::PowerOn();
  PcModel::ArmBreak();
  KeyStream::Reset(utf8, escape_delay_ms);
}

// What the program reads from the PC's queue: after a break its 0, then the keys before it.
std::vector<uint16_t> TakeAll() {
  std::vector<uint16_t> keys;
  uint16_t word = 0;
  while (PcModel::TakeKeyWord(word)) keys.push_back(word);
  return keys;
}

bool NoKeyWaiting() { return !PcModel::KeyWaiting(); }

// The keys of a case followed by z; nothing queues after the break.
std::vector<uint16_t> Expected(const KeyCases::Case& key) {
  std::vector<uint16_t> keys;
  if (key.outcome == KeyDecoder::kBreak) return {0};
  if (key.outcome == KeyDecoder::kKey) keys.push_back(key.key_word);
  keys.push_back(kLetterZ);
  return keys;
}

class KeyStreamTest : public testing::Test {
 protected:
  void SetUp() override { Reset(true, KeyStream::kDefaultEscapeDelayMs); }
};

// A read can end anywhere in a sequence; the halves decode as if they had come together.
TEST_F(KeyStreamTest, EverySequenceSplitAtEveryByteDecodesAsIfWhole) {
  for (const KeyCases::Case& key : KeyCases::kCases) {
    const std::string bytes = std::string(key.bytes) + "z";
    for (size_t split = 1; split < bytes.size(); ++split) {
      SCOPED_TRACE(KeyCases::Describe(key) + " split after " + std::to_string(split));
      Reset(true, KeyStream::kDefaultEscapeDelayMs);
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
    Reset(true, KeyStream::kDefaultEscapeDelayMs);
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
  EXPECT_TRUE(NoKeyWaiting());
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
  Reset(true, 300);
  Feed("\x1b", 0);
  KeyStream::Expire(299);
  EXPECT_TRUE(NoKeyWaiting());
  KeyStream::Expire(300);
  EXPECT_EQ(TakeAll(), std::vector<uint16_t>{kEsc});
  // Longer than the time an unfinished sequence may take: still the Esc key.
  Reset(true, 900);
  Feed("\x1b", 0);
  KeyStream::Expire(600);
  EXPECT_TRUE(NoKeyWaiting());
  KeyStream::Expire(900);
  EXPECT_EQ(TakeAll(), std::vector<uint16_t>{kEsc});
}

// Esc saves: the start of a sequence must never turn into it, however long it waits.
TEST_F(KeyStreamTest, AnUnfinishedSequenceIsDroppedAfterHalfASecondAndNeverBecomesEsc) {
  for (const char* start : {"\x1b[", "\x1bO", "\x1b[1;5", "\x1b]0;title", "\x1b\x1b", "\xe2\x94"}) {
    SCOPED_TRACE(KeyCases::Printable(start));
    Reset(true, KeyStream::kDefaultEscapeDelayMs);
    Feed(start, 0);
    KeyStream::Expire(100);
    EXPECT_TRUE(NoKeyWaiting());
    EXPECT_EQ(KeyStream::MsUntilExpiry(100), 400);
    KeyStream::Expire(499);
    EXPECT_TRUE(NoKeyWaiting());
    KeyStream::Expire(500);
    EXPECT_TRUE(NoKeyWaiting());
    EXPECT_EQ(KeyStream::MsUntilExpiry(500), -1);
    Feed("A", 600);  // what follows is a key of its own
    EXPECT_EQ(TakeAll(), std::vector<uint16_t>{0x1E41});
  }
}

// At a stop the terminal's unread input is discarded: the start of a sequence read before it
// must not wait for a rest that will never come, and never expires into Esc; a lone Esc read
// before it was typed, and is the Esc key at once.
TEST_F(KeyStreamTest, DiscardingTheUnfinishedKeyKeepsALoneEscAndTheQueuedKeys) {
  for (const char* start :
       {"\x1b", "\x1b\x1b", "\x1b[", "\x1b[1;5", "\x1bO", "\x1b]0;title", "\xe2\x94"}) {
    SCOPED_TRACE(KeyCases::Printable(start));
    Reset(true, KeyStream::kDefaultEscapeDelayMs);
    Feed(std::string("7") + start, 0);
    KeyStream::DiscardUnfinished();
    EXPECT_EQ(KeyStream::MsUntilExpiry(0), -1);
    KeyStream::Expire(60000);
    Feed("A", 60000);  // after the continue: a key of its own, not the end of the sequence
    std::vector<uint16_t> keys{0x0837};
    if (std::string(start) == "\x1b") keys.push_back(kEsc);
    keys.push_back(0x1E41);
    EXPECT_EQ(TakeAll(), keys);
  }
}

// The queue's size as the README promises it to the user ("wait in a queue of 64"); 0 when
// the README no longer says.
size_t PromisedQueueSize() {
  std::ifstream readme(BMEDIT_SOURCE_DIR "/README.md");
  std::stringstream text;
  text << readme.rdbuf();
  const std::string contents = text.str();
  std::smatch match;
  if (!std::regex_search(contents, match, std::regex("wait in a queue of ([0-9]+)"))) return 0;
  return std::stoul(match[1]);
}

// The terminal is read however many keys wait: a key typed into a full queue is lost, as
// on the PC, and the ones before it keep their order. The queue holds what the README says.
TEST_F(KeyStreamTest, KeysQueueInOrderAndKeysBeyondAFullQueueAreLost) {
  const size_t promised = PromisedQueueSize();
  ASSERT_EQ(promised, 64u) << "the README's queue of 64 typed-ahead keys";
  std::string typed;
  for (int i = 0; i < 100; ++i) typed += static_cast<char>('0' + i % 10);
  Feed(typed, 0);
  EXPECT_EQ(KeyStream::KeysLost(), typed.size() - promised);
  EXPECT_GT(KeyStream::Room(), 0u);
  const std::vector<uint16_t> keys = TakeAll();
  ASSERT_EQ(keys.size(), promised);
  for (size_t i = 0; i < keys.size(); ++i) EXPECT_EQ(keys[i] & 0xFF, typed[i]) << i;
  Feed("7", 0);  // room again
  EXPECT_EQ(TakeAll(), std::vector<uint16_t>{0x0837});
}

// Ctrl-\ ends the program at once: it is seen behind any number of typed-ahead keys (and
// behind a whole megabyte of them), the program reads it ahead of them, and nothing queues
// after it.
TEST_F(KeyStreamTest, TheBreakIsSeenBehindAFullQueueAndNothingQueuesAfterIt) {
  struct BreakForm {
    bool kitty_keys;
    const char* bytes;
  };
  for (const BreakForm form : {BreakForm{false, "\x1c"}, BreakForm{true, "\x1b[92;5u"}}) {
    for (size_t ahead : {size_t{2}, size_t{150}, size_t{300}, size_t{1} << 20}) {
      SCOPED_TRACE(testing::Message() << ahead << (form.kitty_keys ? " kitty" : ""));
      Reset(true, KeyStream::kDefaultEscapeDelayMs);
      KeyStream::SetKittyKeys(form.kitty_keys);
      Feed(std::string(ahead, 'a') + form.bytes + "bc", 0);
      Feed("d", 0);
      EXPECT_TRUE(KeyStream::BreakSeen());
      EXPECT_TRUE(PcModel::BreakPending());
      std::vector<uint16_t> read(1 + std::min<size_t>(ahead, PcModel::kQueueCapacity), 0x1E61);
      read[0] = 0;
      EXPECT_EQ(TakeAll(), read);
    }
  }
}

// A sequence or string longer than the bytes the stream holds is swallowed whole, up to its
// final byte or terminator, however it arrives: no byte of it becomes a key.
TEST_F(KeyStreamTest, ASequenceLongerThanTheBufferIsSwallowedWhole) {
  const std::string digits(600, '1');
  const std::string text(5000, 't');
  struct Case {
    std::string bytes;
    std::vector<uint16_t> keys;  // of what follows it
  };
  const Case cases[] = {
      {"\x1b[" + digits + "A" + "z", {kLetterZ}},
      {"\x1b[" + digits + ";" + digits + "$ !|" + "z", {kLetterZ}},
      {"\x1bO" + digits + "P" + "z", {kLetterZ}},
      {"\x1b]0;" + text + "\x07" + "z", {kLetterZ}},
      {"\x1b]0;" + text + "\x1b\\" + "z", {kLetterZ}},
      {"\x1bP" + text + "\r\n\t\b" + text + "\x1b\\" + "z", {kLetterZ}},
      {"\x1b\x1b[" + digits + "~" + "z", {kLetterZ}},  // with an Alt prefix
      // A byte that cannot belong ends it and is read as the key it is.
      {"\x1b[" + digits + "\x03" + "z", {0x2E03, kLetterZ}},
      {"\x1b]" + text + "\x1b[A", {0x4800}},
      {"\x1b]" + text + "\x1bz", {0x2C00}},  // ESC that is no ST: Alt-z
  };
  for (const Case& c : cases) {
    for (size_t piece : {c.bytes.size(), size_t{1}, size_t{7}, size_t{511}, size_t{512}}) {
      SCOPED_TRACE(KeyCases::Printable(c.bytes.substr(0, 8)) + " in pieces of " +
                   std::to_string(piece));
      Reset(true, KeyStream::kDefaultEscapeDelayMs);
      for (size_t fed = 0; fed < c.bytes.size(); fed += piece) {
        Feed(c.bytes.substr(fed, piece), 1000 + fed / 4096);  // never a pause of half a second
      }
      EXPECT_EQ(TakeAll(), c.keys);
    }
  }
  // The break byte inside one breaks.
  Reset(true, KeyStream::kDefaultEscapeDelayMs);
  Feed("\x1b]" + text + "\x1c" + text, 0);
  EXPECT_TRUE(KeyStream::BreakSeen());
}

// A swallowed sequence waits for its end half a second from its last byte, then is dropped;
// a string, half a second from its first byte however its bytes come: a terminal sends one
// in one burst, so one that breaks off (a DECRQSS answer without its ST) never swallows the
// keys typed after it, Ctrl-C and Esc among them.
TEST_F(KeyStreamTest, ASwallowedSequenceTimesOutHalfASecondAfterItsLastByte) {
  Feed("\x1b]0;" + std::string(600, 't'), 0);
  KeyStream::Expire(400);
  Feed(std::string(600, 't'), 400);
  EXPECT_EQ(KeyStream::MsUntilExpiry(400), 100);
  Feed("tt\x07z", 499);
  EXPECT_EQ(TakeAll(), std::vector<uint16_t>{kLetterZ});
  for (const bool expired : {true, false}) {
    SCOPED_TRACE(expired ? "the wait ran out" : "bytes came first");
    Reset(true, KeyStream::kDefaultEscapeDelayMs);
    uint64_t now_ms = 1000;
    Feed("\x1bP1$r2 q", now_ms);
    for (const char* key : {"1", "\x03", "\x03", "\x7f", "7", "\x1b"}) {
      now_ms += 300;
      if (expired) KeyStream::Expire(now_ms - 1);
      Feed(key, now_ms);
    }
    KeyStream::Expire(now_ms + 100);
    EXPECT_EQ(TakeAll(), (std::vector<uint16_t>{0x2E03, 0x2E03, 0x0E08, 0x0837, kEsc}));
  }

  Feed("\x1b[" + std::string(600, '1'), 1000);
  KeyStream::Expire(1500);
  EXPECT_EQ(KeyStream::MsUntilExpiry(1500), -1);
  Feed("1A", 1600);  // the rest after the timeout: keys of their own
  EXPECT_EQ(TakeAll(), (std::vector<uint16_t>{0x0231, 0x1E41}));
}

// rxvt's Shift form ESC [ n $ waits for the byte after it (an intermediate would continue an
// ordinary sequence) as long as Esc waits, then is the key.
TEST_F(KeyStreamTest, RxvtsDollarFormIsTheKeyOnceTheEscDelayHasPassed) {
  Feed("\x1b[2$", 100);
  EXPECT_EQ(KeyStream::MsUntilExpiry(100), 50);
  KeyStream::Expire(149);
  EXPECT_TRUE(NoKeyWaiting());
  KeyStream::Expire(150);
  EXPECT_EQ(TakeAll(), std::vector<uint16_t>{0x5200});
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
  KeyStream::AwaitReplies(so_far, 0);
  Feed("z\x1b[1;", 10);
  KeyStream::Expire(70);  // longer than the Esc delay: still the start of a sequence
  Feed("2R", 80);
  EXPECT_EQ(TakeAll(), std::vector<uint16_t>{kLetterZ});
  Feed("\x1b[?1;2c\x1b[1;2R", 90);
  EXPECT_EQ(TakeAll(), std::vector<uint16_t>{shift_f3});

  TerminalReplies::Replies all{};
  all.primary_seen = true;
  KeyStream::AwaitReplies(all, 0);
  Feed("\x1b[1;2R", 100);
  EXPECT_EQ(TakeAll(), std::vector<uint16_t>{shift_f3});
}

}  // namespace

namespace {

// In kitty mode Esc is a sequence of its own: it is the Esc key the moment it is complete,
// with nothing left waiting for the clock; the break key is CSI 92 ; 5 u.
TEST_F(KeyStreamTest, InKittyModeEscIsTakenAtOnce) {
  KeyStream::SetKittyKeys(true);
  Feed("\x1b[27", 1000);
  EXPECT_TRUE(NoKeyWaiting());
  Feed("u", 1000);
  EXPECT_EQ(TakeAll(), std::vector<uint16_t>{kEsc});
  EXPECT_EQ(KeyStream::MsUntilExpiry(1000), -1);
  Feed("\x1b[92;5u", 1001);
  EXPECT_TRUE(KeyStream::BreakSeen());
  Reset(true, KeyStream::kDefaultEscapeDelayMs);
  Feed("\x1b[27u", 1000);
  EXPECT_EQ(TakeAll(), std::vector<uint16_t>{}) << "CSI u without modifiers outside kitty mode";
}

}  // namespace

namespace {

constexpr uint16_t kAltShiftP = 0x1900;
constexpr uint16_t kAltBracket = 0x1B00;
constexpr uint16_t kBackspace = 0x0E08;
constexpr uint16_t kOne = 0x0231;
constexpr uint16_t kTwo = 0x0332;
constexpr uint16_t kSeven = 0x0837;
constexpr uint16_t kEnter = 0x1C0D;

// The program asks for no string, so ESC P or ESC ] alone was typed: Alt-Shift-P, Alt-], and
// the keys typed after it at human speed are keys. A string that comes in one burst, of any
// length, is still no key, however long before its end.
TEST_F(KeyStreamTest, ATypedAltKeyThatStartsAStringLeavesTheKeysAfterIt) {
  for (const auto& [introducer, alt] :
       {std::pair<std::string, uint16_t>{"\x1bP", kAltShiftP}, {"\x1b]", kAltBracket}}) {
    SCOPED_TRACE(KeyCases::Printable(introducer));
    Reset(true, KeyStream::kDefaultEscapeDelayMs);
    uint64_t now_ms = 1000;
    Feed(introducer, now_ms);
    for (const char* key : {"\x7f", "1", "2", "\r"}) {
      for (uint64_t until = now_ms + 300; now_ms < until; now_ms += 10) KeyStream::Expire(now_ms);
      Feed(key, now_ms);
    }
    KeyStream::Expire(now_ms + 100);
    EXPECT_EQ(TakeAll(), (std::vector<uint16_t>{alt, kBackspace, kOne, kTwo, kEnter}));
  }
  for (const std::string& burst :
       {std::string("\x1bP1$r0m\x1b\\"), std::string("\x1b]0;t\r\n12\x07"),
        "\x1b]2;" + std::string(3000, '1') + "\x1b\\"}) {
    Reset(true, KeyStream::kDefaultEscapeDelayMs);
    Feed(burst.substr(0, burst.size() - 1), 0);
    KeyStream::Expire(400);
    Feed(burst.substr(burst.size() - 1) + "z", 400);
    EXPECT_EQ(TakeAll(), std::vector<uint16_t>{kLetterZ}) << KeyCases::Printable(burst);
  }
}

// An Esc typed just after the start-up questions, with the answers arriving after it, in one
// piece or split: the answers come out and the Esc is still the Esc key.
TEST_F(KeyStreamTest, ALateAnswerLeavesAnEscTypedBeforeIt) {
  const std::string answers =
      "\x1b[1;1R\x1b[1;1R\x1b[?0u\x1bP1$r2 q\x1b\\\x1b[>41;379;0c\x1b[?62;22c";
  for (size_t split : {answers.size(), size_t{4}, size_t{20}, size_t{30}}) {
    SCOPED_TRACE(split);
    Reset(true, KeyStream::kDefaultEscapeDelayMs);
    KeyStream::AwaitReplies(TerminalReplies::Replies{}, 0);
    Feed("\x1b", 100);
    KeyStream::Expire(120);
    Feed(answers.substr(0, split), 125);
    KeyStream::Expire(130);
    Feed(answers.substr(split), 140);
    KeyStream::Expire(300);
    EXPECT_EQ(TakeAll(), std::vector<uint16_t>{kEsc});
    Feed("\x1b[1;2R", 400);  // after the last answer: Shift-F3 again
    EXPECT_EQ(TakeAll(), std::vector<uint16_t>{0x5600});
  }
}

// An answer split right after its ESC (a packet boundary on a slow link) is no Esc: while
// answers are awaited and due, a lone ESC waits as an answer's start does. A typed Esc is
// still the Esc key, later; once every answer has come, or their time is up, at once.
TEST_F(KeyStreamTest, AnAnswerSplitAfterItsEscIsNoEsc) {
  KeyStream::AwaitReplies(TerminalReplies::Replies{}, 0);
  Feed("\x1b[1;1R\x1b[1;1R\x1bP1$r2 q\x1b\\\x1b[>41;379;0c\x1b", 150);
  KeyStream::Expire(209);
  EXPECT_TRUE(NoKeyWaiting());
  Feed("[?64;1;2c", 210);
  KeyStream::Expire(1000);
  EXPECT_TRUE(NoKeyWaiting());
  EXPECT_TRUE(KeyStream::RepliesSoFar().primary_seen);
  EXPECT_EQ(KeyStream::RepliesSoFar().cursor_style, 2);
  Feed("\x1b", 1100);
  KeyStream::Expire(1150);
  EXPECT_EQ(TakeAll(), std::vector<uint16_t>{kEsc}) << "after the last answer";

  Reset(true, KeyStream::kDefaultEscapeDelayMs);
  KeyStream::AwaitReplies(TerminalReplies::Replies{}, 0);
  Feed("\x1b", 100);
  KeyStream::Expire(599);
  EXPECT_TRUE(NoKeyWaiting());
  KeyStream::Expire(600);
  EXPECT_EQ(TakeAll(), std::vector<uint16_t>{kEsc}) << "typed while answers are awaited";
  Feed("\x1b", KeyStream::kRepliesDueMs);
  KeyStream::Expire(KeyStream::kRepliesDueMs + 50);
  EXPECT_EQ(TakeAll(), std::vector<uint16_t>{kEsc}) << "once the answers are past due";
}

// Found by fuzzing: answers that come one byte at a time inside a string being typed (or
// being swallowed) never end it early: the string stays whole, as when they come at once.
TEST_F(KeyStreamTest, AnAnswerComingInsideAStringLeavesItWhole) {
  const std::string answers = "\x1b[5;9R\x1b[5;9R\x1b[?1u";
  for (const std::string& text : {std::string("3"), std::string(600, '3')}) {
    SCOPED_TRACE(text.size());
    Reset(true, KeyStream::kDefaultEscapeDelayMs);
    KeyStream::AwaitReplies(TerminalReplies::Replies{}, 0);
    Feed("\x1b]" + text, 100);
    for (const char byte : answers) Feed(std::string(1, byte), 101);
    Feed(text + "\x07z", 102);
    EXPECT_EQ(TakeAll(), std::vector<uint16_t>{kLetterZ});
    EXPECT_EQ(KeyStream::RepliesSoFar().cursor_reports, 2);
  }
}

// Found by fuzzing: awaited answers among typed bytes, fed one byte at a time, give the keys
// they give in one piece. An answer's C1 control alone so far (9Bh, 90h, 9Dh, or after C2
// in UTF-8) is held back from the decoder, which would otherwise end the sequence before it
// at that control (an SS3 whose final byte comes after the answer), or take a lone DCS or OSC
// for a control of its own and the answer's body for keys. So are the bytes before an
// answer's start that begin one up to it (ESC P 1 here, made whole once the cursor report
// is out), which the decoder would otherwise read as the end of the CSI before them.
TEST_F(KeyStreamTest, AnswersAmongTypedBytesGiveTheSameKeysByteByByte) {
  struct Case {
    bool utf8;
    std::string bytes;
    std::vector<uint16_t> keys;
  };
  const std::string dcs = "\x90", utf8_dcs = "\xc2\x90", osc = "\x9d";
  const Case cases[] = {
      {false, "\x8f\x9b?64cA", {0x4800}},
      {true, "\x1bO\xc2\x9b?64cA", {0x4800}},
      {false, dcs + "1$r2 q\x9cz", {kLetterZ}},
      {true, utf8_dcs + "1$r2 q\xc2\x9cz", {kLetterZ}},
      {false, osc + "12;rgb:0/0/0\x07z", {kLetterZ}},
      {true, "\x1b[\x1bP1\x1b[5;9R+r\x1b\\5\x1b[Az", {0x4800, kLetterZ}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(KeyCases::Printable(c.bytes));
    for (const bool byte_by_byte : {false, true}) {
      SCOPED_TRACE(byte_by_byte ? "byte by byte" : "whole");
      Reset(c.utf8, KeyStream::kDefaultEscapeDelayMs);
      TerminalReplies::Replies none{};
      none.utf8 = c.utf8;
      KeyStream::AwaitReplies(none, 0);
      if (byte_by_byte) {
        for (const char byte : c.bytes) Feed(std::string(1, byte), 100);
      } else {
        Feed(c.bytes, 100);
      }
      KeyStream::Expire(1000);
      EXPECT_EQ(TakeAll(), c.keys);
    }
  }
}

// An answer whose halves come far apart (over a lossy link): its start is given up on, but
// its rest is no keys; the keys typed between them are, and a typed Esc before it is Esc.
TEST_F(KeyStreamTest, TheRestOfAnAnswerSplitFarApartIsNoKeys) {
  struct Case {
    std::string head;
    std::string between;  // typed after the start was given up on
    std::string tail;
    std::vector<uint16_t> keys;
  };
  const Case cases[] = {
      {"\x1b[10", "", ";1R", {kSeven}},           {"\x1b[10", "1", ";1R", {kOne, kSeven}},
      {"\x1b\x1b[10", "", ";1R", {kEsc, kSeven}}, {"\x1bP1$r", "", "2 q\x1b\\", {kSeven}},
      {"\x1b[?62;", "", "22c", {kSeven}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(KeyCases::Printable(c.head + c.tail));
    Reset(true, KeyStream::kDefaultEscapeDelayMs);
    KeyStream::AwaitReplies(TerminalReplies::Replies{}, 0);
    Feed(c.head, 0);
    KeyStream::Expire(100);
    EXPECT_TRUE(NoKeyWaiting());
    KeyStream::Expire(500);
    if (!c.between.empty()) Feed(c.between, 600);
    Feed(c.tail, 700);
    Feed("7", 800);
    EXPECT_EQ(TakeAll(), c.keys);
  }
}

}  // namespace
