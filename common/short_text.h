// ShortText: every text value of the system, a length and at most 255 code page 437 bytes.
#pragma once

#include <stddef.h>
#include <stdint.h>

struct ShortText {
  uint8_t length;
  uint8_t chars[255];
};

// A ShortText from a string literal, usable in constant initialisers (no global constructors).
template <size_t N>
constexpr ShortText MakeText(const char (&literal)[N]) {
  static_assert(N >= 1 && N - 1 <= 255, "a ShortText holds at most 255 characters");
  ShortText text{};
  text.length = static_cast<uint8_t>(N - 1);
  for (size_t i = 0; i + 1 < N; ++i) text.chars[i] = static_cast<uint8_t>(literal[i]);
  return text;
}

namespace Text {

// Appends `ch`; a text already 255 long stays as it is.
void AppendChar(ShortText& text, uint8_t ch);
// Appends as much of `tail` as fits in 255 characters.
void Append(ShortText& text, const ShortText& tail);
bool Equal(const ShortText& a, const ShortText& b);

// The decimal form of a 32-bit signed number: "-" before a negative value's digits,
// no leading zeros, no spaces (0 is "0"; the most negative value has 11 characters).
void FormatDecimal(int32_t value, ShortText& out);

}  // namespace Text
