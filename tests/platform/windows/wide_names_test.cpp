// DOS names from the core as the wide names that the Win32 file API takes.
#include "platform/windows/wide_names.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Convert leaves wide empty on an error, so a failed conversion can't pass on old text. The count
// is cast to eight bits: 255 characters is the longest text it can pass, and 256 would arrive as
// 0.
uint16_t Convert(const std::string& text, std::wstring& wide) {
  wchar_t buffer[WideNames::kNameCapacity];
  const uint16_t error = WideNames::ToWide(reinterpret_cast<const uint8_t*>(text.data()),
                                           static_cast<uint8_t>(text.size()), buffer);
  wide = error == 0 ? std::wstring(buffer) : std::wstring();
  return error;
}

TEST(WideNames, TheCoresPathIsItsOwnCharacters) {
  std::wstring wide;
  ASSERT_EQ(Convert("userdata\\users.dat", wide), 0);
  EXPECT_EQ(wide, L"userdata\\users.dat");
  ASSERT_EQ(Convert("C:\\GAMES/SAVE", wide), 0);
  EXPECT_EQ(wide, L"C:\\GAMES/SAVE");
}

TEST(WideNames, BytesAbove127AreTheirCodePage437Letters) {
  std::wstring wide;
  ASSERT_EQ(Convert("caf\x82\\\x8e", wide), 0);  // é, Ä
  EXPECT_EQ(wide, L"caf\u00e9\\\u00c4");
}

TEST(WideNames, AFullLengthTextFits) {
  std::wstring wide;
  // 255 is the largest count a uint8_t holds, and the buffer needs one more place for the zero
  // that ends the wide string.
  ASSERT_EQ(Convert(std::string(255, 'a'), wide), 0);
  EXPECT_EQ(wide.size(), 255u);
}

TEST(WideNames, NoWindowsNameHoldsAControlCharacter) {
  std::wstring wide;
  // The explicit length of 3 keeps the zero byte inside the text; the bare literal would end after
  // "a" and convert without an error.
  EXPECT_EQ(Convert(std::string("a\0b", 3), wide), WideNames::kErrorInvalidName);
  EXPECT_EQ(Convert("a\x1f", wide), WideNames::kErrorInvalidName);
  EXPECT_EQ(Convert("a\x7f", wide), WideNames::kErrorInvalidName);
  EXPECT_EQ(Convert("", wide), WideNames::kErrorFileNotFound);
}

}  // namespace
