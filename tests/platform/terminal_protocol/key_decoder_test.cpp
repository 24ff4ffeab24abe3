#include "platform/terminal_protocol/key_decoder.h"

#include <gtest/gtest.h>

#include <string.h>

#include <string>

#include "tests/platform/terminal_protocol/key_cases.h"

namespace {

using KeyDecoder::Decode;
using KeyDecoder::Decoded;

Decoded DecodeText(const std::string& bytes, bool utf8 = true) {
  return Decode(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), utf8);
}

// Followed by another key, since a few forms (rxvt's ESC [ n $) end only at the next byte.
TEST(KeyDecoderTest, EveryKnownSequenceDecodesWholeAndEveryPrefixAsksForMore) {
  for (const KeyCases::Case& key : KeyCases::kCases) {
    SCOPED_TRACE(KeyCases::Describe(key));
    const std::string bytes(key.bytes);
    const Decoded decoded = DecodeText(bytes + "z");
    EXPECT_EQ(decoded.outcome, key.outcome);
    EXPECT_EQ(decoded.consumed, bytes.size());
    if (key.outcome == KeyDecoder::kKey) {
      EXPECT_EQ(decoded.key_word, key.key_word);
    }
    for (size_t prefix = 1; prefix < bytes.size(); ++prefix) {
      EXPECT_EQ(DecodeText(bytes.substr(0, prefix)).outcome, KeyDecoder::kNeedMore)
          << "prefix of " << prefix << " bytes";
    }
  }
}

TEST(KeyDecoderTest, TheNulByteIsCtrlAtWithoutACharacterCode) {
  const Decoded decoded = DecodeText(std::string(1, '\0'));
  EXPECT_EQ(decoded.outcome, KeyDecoder::kKey);
  EXPECT_EQ(decoded.key_word, 0x0300);
}

TEST(KeyDecoderTest, OnlyTheFirstKeyOfSeveralIsTaken) {
  struct Case {
    const char* bytes;
    uint16_t key_word;
    uint16_t consumed;
  };
  const Case cases[] = {
      {"ab", 0x1E61, 1},
      {"\x1b[A\x1b[B", 0x4800, 3},
      {"\x1b\x1bx", 0x0100, 2},  // Alt with the Esc key itself, then x
      {"\xc3\xa9z", 0x0082, 2},
  };
  for (const Case& c : cases) {
    const Decoded decoded = DecodeText(c.bytes);
    EXPECT_EQ(decoded.outcome, KeyDecoder::kKey) << c.bytes;
    EXPECT_EQ(decoded.key_word, c.key_word) << c.bytes;
    EXPECT_EQ(decoded.consumed, c.consumed) << c.bytes;
  }
}

// A byte that cannot continue a sequence ends it: the bytes before it go, and the byte is
// decoded on its own, so Ctrl-\ and Esc always count.
TEST(KeyDecoderTest, AnInterruptedSequenceIsDroppedUpToTheInterruptingByte) {
  struct Case {
    const char* bytes;
    uint16_t consumed;
  };
  const Case cases[] = {
      {"\x1b[1\x1c", 3},         {"\x1b[1;5\x1b[A", 5}, {"\x1bO\r", 2},
      {"\x1b]0;title\x1b[A", 9}, {"\x1b[[\x01", 3},     {"\x1bP1\x03", 3},
  };
  for (const Case& c : cases) {
    const Decoded decoded = DecodeText(c.bytes);
    EXPECT_EQ(decoded.outcome, KeyDecoder::kNothing) << KeyCases::Printable(c.bytes);
    EXPECT_EQ(decoded.consumed, c.consumed) << KeyCases::Printable(c.bytes);
  }
}

TEST(KeyDecoderTest, MalformedUtf8IsACharacterWithoutAFormOneByteAtATime) {
  for (const char* bytes : {"\xff", "\xc3\x28", "\xc0\xaf", "\xed\xa0\x80", "\xf5\x80\x80\x80",
                            "\xe2\x82"
                            "a"}) {
    const Decoded decoded = DecodeText(bytes);
    EXPECT_EQ(decoded.outcome, KeyDecoder::kKey) << KeyCases::Printable(bytes);
    EXPECT_EQ(decoded.key_word, 0x353F) << KeyCases::Printable(bytes);
    EXPECT_EQ(decoded.consumed, 1) << KeyCases::Printable(bytes);
  }
}

TEST(KeyDecoderTest, WithoutUtf8HighBytesAreLatin1) {
  const Decoded e_acute = DecodeText("\xe9", false);
  EXPECT_EQ(e_acute.key_word, 0x0082);
  const Decoded euro_sign_byte = DecodeText("\xa4", false);  // Latin-1 currency sign
  EXPECT_EQ(euro_sign_byte.key_word, 0x353F);
  EXPECT_EQ(DecodeText("\x85", false).outcome, KeyDecoder::kNothing);  // a C1 control
  // The pilcrow and the section sign are the glyphs of codes 20 and 21: no control keys.
  EXPECT_EQ(DecodeText("\xb6", false).key_word, 0x353F);
  EXPECT_EQ(DecodeText("\xa7", false).key_word, 0x353F);
}

// ECMA-48 framing: a "$" followed by an intermediate byte is an ordinary sequence that runs on
// to its final byte; format effectors belong to a control string, other controls end it.
TEST(KeyDecoderTest, SequencesAndStringsRunToTheirEnd) {
  struct Case {
    const char* bytes;
    KeyDecoder::Outcome outcome;
    uint16_t consumed;
  };
  const Case cases[] = {
      {"\x1b[1$-A", KeyDecoder::kNothing, 6},
      {"\x1b[37$!|", KeyDecoder::kNothing, 7},
      {"\x1b[2$ q", KeyDecoder::kNothing, 6},
      {"\x1b[2$~", KeyDecoder::kKey, 4},  // rxvt's Shift-Ins, then ~
      {"\x1b]0\ta\bb\rc\n2\x0b\x0c\x07z", KeyDecoder::kNothing, 14},
      {"\x1b]H\b\b\b\b\b\b\b\x1b\\z", KeyDecoder::kNothing, 12},
      {"\x1bP1\r\x1b\\z", KeyDecoder::kNothing, 6},
      {"\x1bP1\x07z", KeyDecoder::kNothing, 4},
      {"\x1b]0;x\x1az", KeyDecoder::kNothing, 6},            // SUB abandons it
      {"\x1b]0;x\x03z", KeyDecoder::kNothing, 5},            // Ctrl-C ends it and is read next
      {"\x1b]0;x\x1c", KeyDecoder::kNothing, 5},             // the break byte too
      {"\x1b]0;\xc3\xa9\x7f\x07", KeyDecoder::kNothing, 8},  // characters of any kind belong
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(KeyCases::Printable(c.bytes));
    const Decoded decoded = DecodeText(c.bytes);
    EXPECT_EQ(decoded.outcome, c.outcome);
    EXPECT_EQ(decoded.consumed, c.consumed);
  }
  EXPECT_EQ(DecodeText("\x1b[1$").outcome, KeyDecoder::kNeedMore);
  // Found by fuzzing: the bytes past the end are never looked at, even where they would
  // make rxvt's form.
  const std::string held = "\x1b[1$~";
  EXPECT_EQ(Decode(reinterpret_cast<const uint8_t*>(held.data()), 3, true).outcome,
            KeyDecoder::kNeedMore);
  EXPECT_EQ(DecodeText("\x1b[1$-").outcome, KeyDecoder::kNeedMore);
}

TEST(KeyDecoderTest, WhatUnfinishedBytesAreWhenNoMoreCome) {
  struct Case {
    const char* bytes;
    KeyDecoder::Outcome outcome;
    uint16_t key_word;
  };
  const Case cases[] = {
      {"\x1b", KeyDecoder::kKey, 0x011B},        {"\x1b[2$", KeyDecoder::kKey, 0x5200},
      {"\x1b[5$", KeyDecoder::kKey, 0x4900},     {"\x1b[", KeyDecoder::kNothing, 0},
      {"\x1b[1;5", KeyDecoder::kNothing, 0},     {"\x1b[1$-", KeyDecoder::kNothing, 0},
      {"\x1b]0;title", KeyDecoder::kNothing, 0}, {"\x1b\x1b", KeyDecoder::kNothing, 0},
      {"\xe2\x94", KeyDecoder::kNothing, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(KeyCases::Printable(c.bytes));
    const size_t length = strlen(c.bytes);
    const Decoded decoded =
        KeyDecoder::DecodeTimedOut(reinterpret_cast<const uint8_t*>(c.bytes), length);
    EXPECT_EQ(decoded.outcome, c.outcome);
    EXPECT_EQ(decoded.consumed, length);
    if (c.outcome == KeyDecoder::kKey) {
      EXPECT_EQ(decoded.key_word, c.key_word);
    }
  }
}

}  // namespace
