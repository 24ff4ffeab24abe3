/*
 * Converts byte by byte and returns at the first refused one, leaving `wide` without its NUL.
 */
#include "platform/windows/wide_names.h"

#include "platform/shared/pc/cp437.h"

namespace WideNames {

uint16_t ToWide(const uint8_t* text, uint8_t length, wchar_t (&wide)[kNameCapacity]) {
  if (length == 0) return kErrorFileNotFound;
  for (uint8_t i = 0; i < length; ++i) {
    const uint8_t code = text[i];
    if (code < 0x20 || code == 0x7F) return kErrorInvalidName;
    wide[i] = static_cast<wchar_t>(Cp437::ToUnicode(code));
  }
  // `length` is at most 255, the last index of `wide`.
  wide[length] = L'\0';
  return 0;
}

}  // namespace WideNames
