// A frame of terminal output, collected so that it goes out in one write.
#pragma once

#include <stddef.h>
#include <stdint.h>

// Room for a full repaint in the worst case: every cell with its own colours (in 24 bits,
// some 40 bytes) and a three-byte glyph, plus the cursor moves.
constexpr size_t kOutputCapacity = 131072;

struct OutputBuffer {
  uint8_t bytes[kOutputCapacity];
  size_t length;
};

namespace Output {

void Clear(OutputBuffer& out);
// Bytes that do not fit are dropped; a frame never comes near the capacity.
void AppendBytes(OutputBuffer& out, const uint8_t* bytes, size_t length);
void AppendText(OutputBuffer& out, const char* text);
void AppendNumber(OutputBuffer& out, uint32_t value);

}  // namespace Output
