#include "numfield/field_text.h"

namespace NumField {

int32_t ConvertText(const ShortText& text) {
  const bool negative = text.length > 0 && text.chars[0] == '-';
  const uint8_t first_digit = negative ? 1 : 0;
  if (text.length <= first_digit) return 0;
  // The magnitude may reach 2147483648 only for a negative number.
  const uint32_t limit = negative ? 2147483648u : 2147483647u;
  uint32_t magnitude = 0;
  for (uint8_t i = first_digit; i < text.length; ++i) {
    const uint8_t ch = text.chars[i];
    if (ch < '0' || ch > '9') return 0;
    const uint32_t digit = static_cast<uint32_t>(ch - '0');
    if (magnitude > (limit - digit) / 10u) return 0;
    magnitude = magnitude * 10u + digit;
  }
  if (!negative) return static_cast<int32_t>(magnitude);
  // Two's complement negation in unsigned arithmetic, so 2147483648 needs no special case.
  return static_cast<int32_t>(0u - magnitude);
}

void EnteredText(int32_t value, uint8_t width, ShortText& text) {
  Text::FormatDecimal(value, text);
  if (text.length > width) text.length = width;
}

int32_t EnteredValue(int32_t value, uint8_t width) {
  ShortText text;
  EnteredText(value, width, text);
  return ConvertText(text);
}

TypedCheck CheckTypedText(const ShortText& text, uint8_t width, int32_t lower, int32_t higher,
                          int32_t& value) {
  const uint8_t first_digit = text.length > 0 && text.chars[0] == '-' ? 1 : 0;
  if (text.length <= first_digit) return kNotANumber;
  for (uint8_t i = first_digit; i < text.length; ++i) {
    if (text.chars[i] < '0' || text.chars[i] > '9') return kNotANumber;
  }
  if (text.length > width) return kTooWide;
  value = ConvertText(text);
  // Digits past the 32-bit range convert to 0, which the limits may take: they are no 0.
  bool zero = true;
  for (uint8_t i = first_digit; i < text.length; ++i) zero = zero && text.chars[i] == '0';
  if (value == 0 && !zero) return kOutOfLimits;
  return value < lower || value > higher ? kOutOfLimits : kAccepted;
}

}  // namespace NumField
