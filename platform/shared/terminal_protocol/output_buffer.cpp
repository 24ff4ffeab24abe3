/*
 * Appends bytes, text and decimal numbers to a fixed-size buffer, all through the one bounds check
 * in AppendBytes.
 */
#include "platform/shared/terminal_protocol/output_buffer.h"

#include <string.h>

namespace Output {

void Clear(OutputBuffer& out) { out.length = 0; }

void AppendBytes(OutputBuffer& out, const uint8_t* bytes, size_t length) {
  // Cannot wrap below zero as long as length starts within the capacity.
  const size_t room = kOutputCapacity - out.length;
  if (length > room) length = room;
  memcpy(out.bytes + out.length, bytes, length);
  out.length += length;
}

void AppendText(OutputBuffer& out, const char* text) {
  AppendBytes(out, reinterpret_cast<const uint8_t*>(text), strlen(text));
}

void AppendNumber(OutputBuffer& out, uint32_t value) {
  // Ten digits hold the largest value, 4294967295.
  uint8_t digits[10];
  size_t count = 0;
  // Runs once even for 0; 120 is stored as 0, 2, 1, then sent backwards.
  do {
    digits[count++] = static_cast<uint8_t>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  while (count > 0) AppendBytes(out, &digits[--count], 1);
}

}  // namespace Output
