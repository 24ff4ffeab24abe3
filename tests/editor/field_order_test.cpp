// The order of the edit loop: which field follows each exit code, at the ends and between.
#include "editor/field_order.h"

#include <gtest/gtest.h>

namespace {

using Editor::kSettingCount;
using Editor::NextFieldIndex;

constexpr uint8_t kLast = kSettingCount;
constexpr uint8_t kMiddle = kSettingCount / 2;

struct Step {
  uint8_t index;
  uint8_t exit_code;
  uint8_t next;
};

constexpr Step kSteps[] = {
    {1, NumField::kEditing, 1},  // the first pass edits the first field
    {1, NumField::kPrev, kLast},
    {kLast, NumField::kNext, 1},
    {2, NumField::kPrev, 1},
    {kLast - 1, NumField::kNext, kLast},
    {kMiddle, NumField::kPrev, kMiddle - 1},
    {kMiddle, NumField::kNext, kMiddle + 1},
    {1, NumField::kPageUp, 1},
    {kLast, NumField::kPageDown, kLast},
    {kMiddle, NumField::kPageUp, kMiddle},
    {kMiddle, NumField::kPageDown, kMiddle},
};

TEST(FieldOrderTest, EachExitLeadsToItsField) {
  for (const Step& step : kSteps) {
    EXPECT_EQ(NextFieldIndex(step.index, step.exit_code), step.next)
        << "from field " << int{step.index} << " with exit " << int{step.exit_code};
  }
}

// Down from the first field visits every field once before it comes back, and Up the same
// backwards.
TEST(FieldOrderTest, UpAndDownEachVisitEveryFieldOnce) {
  for (const uint8_t exit_code : {uint8_t{NumField::kNext}, uint8_t{NumField::kPrev}}) {
    bool seen[kSettingCount + 1] = {};
    uint8_t index = 1;
    for (uint8_t step = 0; step < kSettingCount; ++step) {
      ASSERT_GE(index, 1);
      ASSERT_LE(index, kSettingCount);
      EXPECT_FALSE(seen[index]) << "field " << int{index} << " twice";
      seen[index] = true;
      index = NextFieldIndex(index, exit_code);
    }
    EXPECT_EQ(index, 1);
  }
}

}  // namespace
