// The field's judgement of a typed text, and what it holds of a value when it is entered.
#include "numfield/field_text.h"

#include <gtest/gtest.h>

#include "tests/support/game_dir.h"

namespace {

TEST(FieldTextTest, ATypedTextIsJudgedAsTheFieldLeavesIt) {
  struct Case {
    const char* text;
    // The width counts characters, the minus sign and leading zeros included: "-1" in width 1 and
    // "005" in width 2 are too wide although their numbers lie within the limits.
    uint8_t width;
    // Both limits are inclusive: from 0 to 21, "21" is accepted and "22" is not.
    int32_t lower;
    int32_t higher;
    NumField::TypedCheck check;
    int32_t value;  // when accepted
  };
  const Case cases[] = {
      {"5", 2, 0, 21, NumField::kAccepted, 5},
      {"05", 2, 0, 21, NumField::kAccepted, 5},
      {"-0", 2, 0, 21, NumField::kAccepted, 0},
      {"-10", 3, -10, 5, NumField::kAccepted, -10},
      {"21", 2, 0, 21, NumField::kAccepted, 21},
      {"22", 2, 0, 21, NumField::kOutOfLimits, 0},
      {"-1", 2, 0, 21, NumField::kOutOfLimits, 0},
      {"-11", 3, -10, 5, NumField::kOutOfLimits, 0},
      {"005", 2, 0, 21, NumField::kTooWide, 0},
      {"4", 1, 0, 3, NumField::kOutOfLimits, 0},
      {"-1", 1, -1, 3, NumField::kTooWide, 0},
      {"", 2, 0, 21, NumField::kNotANumber, 0},
      {"-", 2, 0, 21, NumField::kNotANumber, 0},
      {"--5", 3, 0, 21, NumField::kNotANumber, 0},
      {"+5", 2, 0, 21, NumField::kNotANumber, 0},
      {"5-", 2, 0, 21, NumField::kNotANumber, 0},
      {" 5", 2, 0, 21, NumField::kNotANumber, 0},
      {"1.5", 3, 0, 21, NumField::kNotANumber, 0},
      {"x", 2, 0, 21, NumField::kNotANumber, 0},
      // A digit string past 32 bits is wider than any field.
      {"99999999999", 11, 0, 21, NumField::kOutOfLimits, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // No accepted row expects -99, so an accepted text that stores nothing fails the comparison
    // below.
    int32_t value = -99;
    EXPECT_EQ(NumField::CheckTypedText(TestSupport::ToShortText(c.text), c.width, c.lower, c.higher,
                                       value),
              c.check);
    // After a refusal the value is left unchecked, so the 0 in those rows only fills the column.
    if (c.check == NumField::kAccepted) {
      EXPECT_EQ(value, c.value);
    }
  }
}

TEST(FieldTextTest, AnEnteredValueKeepsTheDigitsThatFit) {
  struct Case {
    int32_t value;
    uint8_t width;
    int32_t entered;
  };
  // Digits are dropped from the right, with no rounding or clamping: 256 in width 2 keeps "25". In
  // width 1, -5 keeps only its minus sign, which counts as 0.
  const Case cases[] = {
      {5, 2, 5}, {100, 2, 10}, {256, 2, 25}, {12, 1, 1}, {-5, 1, 0}, {-5, 2, -5}, {255, 3, 255},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(NumField::EnteredValue(c.value, c.width), c.entered);
  }
}

}  // namespace
