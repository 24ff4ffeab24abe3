/*
 * Appends, compares and formats length-counted texts; characters are added through AppendChar,
 * whose length check keeps writes inside the 255-byte array.
 */
#include "common/short_text.h"

namespace Text {

void AppendChar(ShortText& text, uint8_t ch) {
  if (text.length == 255) return;
  text.chars[text.length] = ch;
  text.length = static_cast<uint8_t>(text.length + 1);
}

void Append(ShortText& text, const ShortText& tail) {
  for (uint8_t i = 0; i < tail.length; ++i) AppendChar(text, tail.chars[i]);
}

bool Equal(const ShortText& a, const ShortText& b) {
  if (a.length != b.length) return false;
  for (uint8_t i = 0; i < a.length; ++i) {
    if (a.chars[i] != b.chars[i]) return false;
  }
  return true;
}

void FormatDecimal(int32_t value, ShortText& out) {
  // Work on the magnitude as unsigned so that the most negative value needs no special case.
  uint32_t magnitude = value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
  // Ten digits suffice, as the largest magnitude is 2147483648.
  uint8_t digits[10];
  uint8_t count = 0;
  // Digits come out lowest first, so -120 stores 0, 2, 1 and is read back from the end; testing
  // last gives zero its one digit.
  do {
    digits[count++] = static_cast<uint8_t>('0' + magnitude % 10u);
    magnitude /= 10u;
  } while (magnitude != 0);
  out.length = 0;
  if (value < 0) AppendChar(out, '-');
  while (count > 0) AppendChar(out, digits[--count]);
}

}  // namespace Text
