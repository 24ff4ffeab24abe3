/*
 * Builds the failure line in a ShortText on the stack, with no allocation, then writes it out and
 * ends the program.
 */
#include "common/runtime_error.h"

#include "common/short_text.h"
#include "platform/platform.h"

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

// Shifts of 12, 8, 4 and 0 take the highest hex digit first and keep leading zeros, so 0x0005
// prints as 0005.
void AppendHex4(ShortText& line, uint16_t value) {
  for (int shift = 12; shift >= 0; shift -= 4) {
    Text::AppendChar(line, static_cast<uint8_t>(kHexDigits[(value >> shift) & 0xF]));
  }
}

}  // namespace

void StopWithRuntimeError(uint16_t error_number, CodeLocation where) {
  constexpr ShortText kPrefix = MakeText("Runtime error ");
  constexpr ShortText kAt = MakeText(" at ");
  constexpr ShortText kEnd = MakeText(".\r\n");
  ShortText line = kPrefix;
  // Three decimal digits, leading zeros kept (002, 100).
  Text::AppendChar(line, static_cast<uint8_t>('0' + error_number / 100 % 10));
  Text::AppendChar(line, static_cast<uint8_t>('0' + error_number / 10 % 10));
  Text::AppendChar(line, static_cast<uint8_t>('0' + error_number % 10));
  Text::Append(line, kAt);
  AppendHex4(line, where.segment);
  Text::AppendChar(line, ':');
  AppendHex4(line, where.offset);
  Text::Append(line, kEnd);
  Platform::WriteStandardOutput(line.chars, line.length);
  // The status keeps only the low eight bits: 103 stays 103, but 256 would end as 0.
  Platform::EndProgram(static_cast<uint8_t>(error_number));
}
