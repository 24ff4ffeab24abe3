// FixedText: a text kept in the program image as a pointer and a length, so that a table of
// labels costs their characters only; copied into a ShortText to be drawn.
#pragma once

#include <stddef.h>
#include <stdint.h>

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

}  // namespace Editor
