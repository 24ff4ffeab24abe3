#include "platform/shared/terminal_protocol/key_decoder.h"

#include <gtest/gtest.h>

#include <string.h>

#include <string>

#include "tests/platform/shared/terminal_protocol/key_cases.h"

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

// The kitty protocol's CSI u keys mean what the same keys mean without it: Esc at once,
// Ctrl-C and the break key, every other Ctrl or Alt combination as its legacy bytes decode;
// without the protocol only modifyOtherKeys' form with its modifier parameter is a key, and a
// terminal's reply is none.
TEST(KeyDecoderTest, KittyKeysDecodeAsTheirLegacyForms) {
  struct Case {
    const char* bytes;
    KeyDecoder::Outcome outcome;
    uint16_t key_word;
  };
  const Case cases[] = {
      {"\x1b[27u", KeyDecoder::kKey, 0x011B},       // Esc
      {"\x1b[27;3u", KeyDecoder::kKey, 0x0100},     // Alt-Esc, as ESC ESC
      {"\x1b[91;5u", KeyDecoder::kKey, 0x011B},     // Ctrl-[ sends the Esc byte
      {"\x1b[99;5u", KeyDecoder::kKey, 0x2E03},     // Ctrl-C
      {"\x1b[99;69u", KeyDecoder::kKey, 0x2E03},    // Ctrl-C with Caps Lock on
      {"\x1b[99;133u", KeyDecoder::kKey, 0x2E03},   // Ctrl-C with Num Lock on
      {"\x1b[92;5u", KeyDecoder::kBreak, 0},        // Ctrl-\, the break key
      {"\x1b[97;5u", KeyDecoder::kKey, 0x1E01},     // Ctrl-A, as byte 01h
      {"\x1b[97;3u", KeyDecoder::kKey, 0x1E00},     // Alt-A
      {"\x1b[97;4u", KeyDecoder::kKey, 0x1E00},     // Alt-Shift-A
      {"\x1b[97;9u", KeyDecoder::kNothing, 0},      // Super-A
      {"\x1b[13;5u", KeyDecoder::kKey, 0x1C0D},     // Ctrl-Enter, as CR
      {"\x1b[9;2u", KeyDecoder::kKey, 0x0F00},      // Shift-Tab
      {"\x1b[127;3u", KeyDecoder::kKey, 0x0E00},    // Alt-Backspace
      {"\x1b[57414u", KeyDecoder::kKey, 0x1C0D},    // keypad Enter
      {"\x1b[57399u", KeyDecoder::kKey, 0x5230},    // keypad 0
      {"\x1b[57413u", KeyDecoder::kKey, 0x4E2B},    // keypad +
      {"\x1b[57419u", KeyDecoder::kKey, 0x4800},    // keypad Up
      {"\x1b[57419;5u", KeyDecoder::kKey, 0x8D00},  // Ctrl with keypad Up
      {"\x1b[57358u", KeyDecoder::kNothing, 0},     // Caps Lock
      {"\x1b[233;5u", KeyDecoder::kKey, 0x0082},    // Ctrl-e acute, as the glyph
      // Ctrl with a digit, told from Esc and the break key: what the PC gives for it.
      {"\x1b[51;5u", KeyDecoder::kNothing, 0},   // Ctrl-3, never Esc
      {"\x1b[52;5u", KeyDecoder::kNothing, 0},   // Ctrl-4, never the break
      {"\x1b[56;5u", KeyDecoder::kNothing, 0},   // Ctrl-8, never Backspace
      {"\x1b[55;5u", KeyDecoder::kNothing, 0},   // Ctrl-7
      {"\x1b[49;5u", KeyDecoder::kNothing, 0},   // Ctrl-1, never the digit
      {"\x1b[50;5u", KeyDecoder::kKey, 0x0300},  // Ctrl-2: the NUL key
      {"\x1b[50;6u", KeyDecoder::kKey, 0x0300},  // Ctrl-@ (Shift-2)
      {"\x1b[54;5u", KeyDecoder::kKey, 0x071E},  // Ctrl-6: 1Eh
      {"\x1b[51;7u", KeyDecoder::kKey, 0x7A00},  // Ctrl-Alt-3: Alt-3
      {"\x1b[u", KeyDecoder::kNothing, 0},
      {"\x1b[?1u", KeyDecoder::kNothing, 0},  // the terminal's flags, a reply
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes + 1);
    const std::string bytes(c.bytes);
    const Decoded decoded =
        Decode(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), true, true);
    EXPECT_EQ(decoded.outcome, c.outcome);
    EXPECT_EQ(decoded.consumed, bytes.size());
    if (c.outcome == KeyDecoder::kKey) {
      EXPECT_EQ(decoded.key_word, c.key_word);
    }
    const Decoded without = DecodeText(bytes);
    const bool modified = bytes.find(';') != std::string::npos;
    EXPECT_EQ(without.outcome, modified ? c.outcome : KeyDecoder::kNothing) << "without it";
    EXPECT_EQ(without.consumed, bytes.size());
  }
  // The combinations that mean nothing to the form stay what their legacy bytes are.
  const std::pair<std::string, std::string> same[] = {
      {"\x1b[97;7u", "\x1b\x01"},
      {"\x1b[49;3u",
       "\x1b"
       "1"},
      {"\x1b[122;5u", "\x1a"},
      {"\x1b[32;5u", std::string(1, '\0')},
      {"\x1b[93;5u", "\x1d"},
      {"\x1b[47;5u", "/"},
  };
  for (const auto& [bytes, legacy] : same) {
    SCOPED_TRACE(bytes.substr(1));
    const Decoded decoded =
        Decode(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), true, true);
    const Decoded expected = DecodeText(legacy);
    EXPECT_EQ(decoded.outcome, expected.outcome);
    EXPECT_EQ(decoded.key_word, expected.key_word);
    EXPECT_EQ(decoded.consumed, bytes.size());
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
      {"\x1b]0;title\x1b[A", 9}, {"\x1b[[\x01", 3},     {"\x1bP1\x1c", 3},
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
                            "a",
                            // 8-bit CSI and SS3 alone are no UTF-8: neither Up nor F1
                            "\x9b"
                            "A",
                            "\x8f"
                            "P"}) {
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
  const Decoded string = DecodeText("\x1bP1$r2 q\x9cz", false);        // ST as 9Ch ends a string
  EXPECT_EQ(string.outcome, KeyDecoder::kNothing);
  EXPECT_EQ(string.consumed, 9);
  // The pilcrow and the section sign are the glyphs of codes 20 and 21: no control keys.
  EXPECT_EQ(DecodeText("\xb6", false).key_word, 0x353F);
  EXPECT_EQ(DecodeText("\xa7", false).key_word, 0x353F);
}

// ECMA-48 framing: a "$" followed by an intermediate byte is an ordinary sequence that runs on
// to its final byte; the controls in a control string belong to it, but the break byte.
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
      {"\x1b]0;x\x03z\x07", KeyDecoder::kNothing, 8},        // Ctrl-C belongs to it
      {"\x1b]0;x\x1c", KeyDecoder::kNothing, 5},             // the break byte too
      {"\x1b]0;\xc3\xa9\x7f\x07", KeyDecoder::kNothing, 8},  // characters of any kind belong
      {"\x1bP1$r2 q\xc2\x9cz", KeyDecoder::kNothing, 10},    // ST in its 8-bit form, as answers end
      {"\x1b]0;\xc2\xa3\x07", KeyDecoder::kNothing, 7},      // C2 before another byte: a character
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

// A terminal with 8-bit controls and a Latin-1 locale sends CSI and SS3 as the bytes 9Bh and
// 8Fh: read as their 7-bit forms, never typed as digits.
TEST(KeyDecoderTest, EightBitIntroducersWithoutUtf8AreTheirSevenBitForms) {
  struct Case {
    const char* bytes;
    KeyDecoder::Outcome outcome;
    uint16_t key_word;
  };
  const Case cases[] = {
      {"\x9b"
       "24~",
       KeyDecoder::kKey, 0x8600},
      {"\x9b"
       "3~",
       KeyDecoder::kKey, 0x5300},
      {"\x8f"
       "A",
       KeyDecoder::kKey, 0x4800},
      {"\x9b?1;2c", KeyDecoder::kNothing, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(KeyCases::Printable(c.bytes));
    const std::string bytes = c.bytes;
    const Decoded decoded = DecodeText(bytes + "z", false);
    EXPECT_EQ(decoded.outcome, c.outcome);
    EXPECT_EQ(decoded.consumed, bytes.size());
    if (c.outcome == KeyDecoder::kKey) {
      EXPECT_EQ(decoded.key_word, c.key_word);
    }
    EXPECT_EQ(DecodeText(bytes.substr(0, 1), false).outcome, KeyDecoder::kNeedMore);
  }
}

TEST(KeyDecoderTest, WhatUnfinishedBytesAreWhenNoMoreCome) {
  struct Case {
    const char* bytes;
    KeyDecoder::Outcome outcome;
    uint16_t key_word;
  };
  const Case cases[] = {
      {"\x1b", KeyDecoder::kKey, 0x011B},
      {"\x1b[2$", KeyDecoder::kKey, 0x5200},
      {"\x1b[5$", KeyDecoder::kKey, 0x4900},
      {"\x1b[", KeyDecoder::kNothing, 0},
      {"\x1b[1;5", KeyDecoder::kNothing, 0},
      {"\x1b[1$-", KeyDecoder::kNothing, 0},
      {"\x1b]0;title", KeyDecoder::kNothing, 0},
      {"\x1b\x1b", KeyDecoder::kNothing, 0},
      {"\xe2\x94", KeyDecoder::kNothing, 0},
      // A string's introducer alone is the Alt key typed: Alt-Shift-P, Alt-].
      {"\x1bP", KeyDecoder::kKey, 0x1900},
      {"\x1b]", KeyDecoder::kKey, 0x1B00},
      {"\x1bP1$r", KeyDecoder::kNothing, 0},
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
