/*
 * Compares what a runner saw of the display, and the profile file it left, with what a check of
 * the case table expects, and words the difference for gtest. ScreenCheckHolds picks the
 * comparison by the check's kind and hands it to SameText, SamePair or SameAttributes, which
 * return a result instead of asserting, so a caller may poll them. ExpectProfileBytes does assert,
 * reading the file through CaseTable. Nothing is kept between calls.
 */
#include "tests/support/case_checks.h"

namespace CaseChecks {
namespace {

using CaseTable::Check;
using CaseTable::CheckKind;

constexpr char kHex[] = "0123456789ABCDEF";

// The braces build a string of two characters, high digit first: 0x1F gives "1F".
std::string HexByte(uint8_t byte) { return {kHex[byte >> 4], kHex[byte & 15]}; }

// Blanks at the end of a row mean nothing to a row check; character 0 reads as a blank.
std::string TrimmedEnd(std::string text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.pop_back();
  return text;
}

testing::AssertionResult SameText(const std::string& where, const std::string& shown,
                                  const std::string& expected) {
  if (shown == expected) return testing::AssertionSuccess();
  return testing::AssertionFailure() << where << " shows \"" << CaseTable::Printable(shown)
                                     << "\", expected \"" << CaseTable::Printable(expected) << "\"";
}

testing::AssertionResult SamePair(const std::string& what, int shown_first, int shown_second,
                                  int expected_first, int expected_second) {
  if (shown_first == expected_first && shown_second == expected_second) {
    return testing::AssertionSuccess();
  }
  return testing::AssertionFailure() << what << " " << shown_first << " " << shown_second
                                     << ", expected " << expected_first << " " << expected_second;
}

// Every cell of the range whose attribute differs, each named by its row and column.
testing::AssertionResult SameAttributes(const Check& check, const ScreenSeen& seen) {
  // Differences are gathered over the whole range, so one failure lists every wrong cell; an empty
  // string at the end means success.
  std::string differences;
  for (int column = check.column; column <= check.last_column; ++column) {
    // A cell is two bytes with the attribute second: row 2, column 5 is at (2 * 80 + 5) * 2 + 1 =
    // 331.
    const uint8_t shown = seen.screen[(check.row * kColumns + column) * 2 + 1];
    if (shown == check.attribute) continue;
    differences += "\nattribute at row " + std::to_string(check.row) + ", column " +
                   std::to_string(column) + " is " + HexByte(shown) + ", expected " +
                   HexByte(check.attribute);
  }
  if (differences.empty()) return testing::AssertionSuccess();
  return testing::AssertionFailure() << differences;
}

}  // namespace

// Keep this list in step with the switch in ScreenCheckHolds, where a kind without a case of its
// own fails.
bool IsScreenCheck(CheckKind kind) {
  return kind == CheckKind::kRow || kind == CheckKind::kText || kind == CheckKind::kAttr ||
         kind == CheckKind::kCursor || kind == CheckKind::kShape;
}

testing::AssertionResult ScreenCheckHolds(const Check& check, const ScreenSeen& seen) {
  switch (check.kind) {
    case CheckKind::kRow:
      // Both sides are trimmed, so the expected text may be shorter than 80 characters; leading
      // blanks still count.
      return SameText("row " + std::to_string(check.row), TrimmedEnd(RowOf(seen.screen, check.row)),
                      TrimmedEnd(check.text));
    case CheckKind::kText:
      // Nothing is trimmed here: blanks in the expected text must be on the screen. TextCheck in
      // the parser keeps the column and the text's end within the row.
      return SameText(
          "row " + std::to_string(check.row) + " from column " + std::to_string(check.column),
          RowOf(seen.screen, check.row)
              .substr(static_cast<size_t>(check.column), check.text.size()),
          check.text);
    case CheckKind::kAttr:
      return SameAttributes(check, seen);
    case CheckKind::kCursor:
      return SamePair("cursor at row and column", seen.cursor_row, seen.cursor_column, check.first,
                      check.second);
    case CheckKind::kShape:
      return SamePair("cursor start and end line", seen.cursor_start_line, seen.cursor_end_line,
                      check.first, check.second);
    default:
      return testing::AssertionFailure() << "line " << check.line << " is not a screen check";
  }
}

std::string RowOf(const uint8_t* screen, int row) {
  std::string text;
  for (int column = 0; column < kColumns; ++column) {
    const uint8_t ch = screen[(row * kColumns + column) * 2];
    text += static_cast<char>(ch == 0 ? ' ' : ch);
  }
  return text;
}

std::string HexBytes(const std::vector<uint8_t>& bytes) {
  std::string text;
  for (size_t i = 0; i < bytes.size(); ++i) {
    // Offsets are decimal: 17 bytes give one line headed 0 and a second headed 16.
    if (i % 16 == 0) text += "\n  " + std::to_string(i) + ":";
    text += ' ';
    text += HexByte(bytes[i]);
  }
  return text;
}

void ExpectProfileBytes(const CaseTable::Case& game_case, const Check& check,
                        const std::string& game_directory) {
  std::vector<uint8_t> bytes;
  // A failed ASSERT_TRUE returns at once, so a missing file is not also reported as a difference
  // in bytes.
  ASSERT_TRUE(CaseTable::ReadProfile(game_directory, bytes)) << "the profile file is gone";
  // Comparing the hexadecimal texts makes a failure print offsets and digits for both sides.
  EXPECT_EQ(HexBytes(bytes), HexBytes(CaseTable::ExpectedBytes(game_case, check)))
      << "profile file bytes";
}

}  // namespace CaseChecks
