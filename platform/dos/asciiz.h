// ASCIIZ copies of the core's counted texts, as DOS takes names.
#pragma once

#include <stdint.h>

namespace Asciiz {

// Room for the longest copy (255 characters) and its terminating zero.
constexpr uint16_t kBufferSize = 256;

// Copies at most `limit` of the text's `length` characters into `out` and terminates it.
// Returns false when a copied character is 0: DOS would take the name as ending there, so
// such a text names nothing.
inline bool Copy(const uint8_t* text, uint8_t length, uint8_t limit, char (&out)[kBufferSize]) {
  const uint8_t count = length < limit ? length : limit;
  for (uint8_t i = 0; i < count; ++i) {
    if (text[i] == 0) return false;
    out[i] = static_cast<char>(text[i]);
  }
  out[count] = 0;
  return true;
}

}  // namespace Asciiz
