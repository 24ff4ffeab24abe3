// FixedText: a text kept in the program image as a pointer and a length, so that a table of
// labels costs their characters only; copied into a ShortText to be drawn.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "common/short_text.h"

namespace Editor {

struct FixedText {
  const char* chars;
  uint8_t length;
};

template <size_t N>
constexpr FixedText Fixed(const char (&literal)[N]) {
  static_assert(N >= 1 && N - 1 <= 255, "a text holds at most 255 characters");
  return FixedText{literal, static_cast<uint8_t>(N - 1)};
}

inline ShortText ToShortText(FixedText fixed) {
  ShortText text;
  text.length = fixed.length;
  for (uint8_t i = 0; i < fixed.length; ++i) text.chars[i] = static_cast<uint8_t>(fixed.chars[i]);
  return text;
}

}  // namespace Editor
