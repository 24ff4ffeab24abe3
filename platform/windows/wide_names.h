// DOS names from the core as the wide names of the Win32 file API.
#pragma once

#include <stddef.h>
#include <stdint.h>

namespace WideNames {

// Win32 error numbers (winerror.h) that the file services give for a name.
constexpr uint16_t kErrorFileNotFound = 2;
constexpr uint16_t kErrorInvalidName = 123;

// A core text of at most 255 characters, NUL terminated.
constexpr size_t kNameCapacity = 256;

// `text` (code page 437, the backslash as separator) as UTF-16: each character its code page
// 437 glyph, as a DOS file name's bytes read on Windows; the slash stays a separator too, as
// Windows takes it. Returns 0, kErrorFileNotFound for an empty text, or kErrorInvalidName for a
// control character or NUL, which no Windows name holds.
uint16_t ToWide(const uint8_t* text, uint8_t length, wchar_t (&wide)[kNameCapacity]);

}  // namespace WideNames
