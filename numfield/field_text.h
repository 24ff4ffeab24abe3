// The numeric field's text and the number it stands for: how the field converts what was typed
// when it is left, what it holds of a value when it is entered, and whether a typed text is
// one that the field would let the user leave with. The field itself and the command line's
// settings both take their answers from here, so the two cannot judge a value differently.
#pragma once

#include <stdint.h>

#include "common/short_text.h"

namespace NumField {

// An optional leading minus sign and one or more digits, leading zeros allowed, within the
// 32-bit signed range; every other text is 0.
int32_t ConvertText(const ShortText& text);

// The text a field of `width` starts with for `value`: its decimal form, cut to its first
// `width` characters (a wider value loses its last digits).
void EnteredText(int32_t value, uint8_t width, ShortText& text);

// The number a field of `width` holds for `value` when it is entered and left untouched.
int32_t EnteredValue(int32_t value, uint8_t width);

enum TypedCheck : uint8_t {
  kAccepted = 0,     // the field can hold it and be left with it
  kNotANumber = 1,   // anything but an optional minus sign and at least one digit
  kTooWide = 2,      // more characters than the field holds
  kOutOfLimits = 3,  // a number outside [lower, higher]
};

// Whether `text`, typed into a field of `width` with limits [lower, higher], is a value the
// field lets the user leave with, and `value` the number it stands for when it is. Stricter
// than the keys allow: texts that the field turns into 0 without a word (an empty field, a
// second minus sign typed in front) are no number here.
TypedCheck CheckTypedText(const ShortText& text, uint8_t width, int32_t lower, int32_t higher,
                          int32_t& value);

}  // namespace NumField
