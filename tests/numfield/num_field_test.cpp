// EditNumber on the simulated PC. Each test runs the field in a child process (so module
// state starts fresh, and a script that runs out of keys stops the run) and reads the
// results back through shared memory.
#include "numfield/num_field.h"

#include <gtest/gtest.h>
#include <stdint.h>
#include <sys/mman.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "platform/sim/sim_pc.h"
#include "tests/support/case_table.h"

namespace {

constexpr size_t kMaxCalls = 4;
constexpr uint8_t kFill = '_';  // readable in expectations; the form uses 177

struct FieldCall {
  int32_t value = 0;
  uint8_t width = 3;
  uint8_t column = 10;
  uint8_t row = 5;
  int32_t lower = 0;
  int32_t higher = 255;
  uint8_t foreground = 15;
  uint8_t background = 1;
};

// Written by the child, read by the test.
struct Outcome {
  uint32_t calls_done;
  int32_t values[kMaxCalls];
  uint8_t exit_codes[kMaxCalls];
  uint8_t modes[kMaxCalls];
};

Outcome* SharedOutcome() {
  static Outcome* outcome = static_cast<Outcome*>(
      mmap(nullptr, sizeof(Outcome), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
  return outcome;
}

// The calls the child makes; set before the fork, so the child sees its own copy.
std::vector<FieldCall> g_calls;

void EditFields() {
  NumField::InitNumField();
  Outcome& outcome = *SharedOutcome();
  for (const FieldCall& call : g_calls) {
    int32_t value = call.value;
    const NumField::FieldDescription field{call.lower,      call.higher, call.width,
                                           call.column,     call.row,    call.foreground,
                                           call.background, kFill};
    const uint8_t exit_code = NumField::EditNumber(value, field);
    outcome.values[outcome.calls_done] = value;
    outcome.exit_codes[outcome.calls_done] = exit_code;
    outcome.modes[outcome.calls_done] = NumField::OverwriteMode();
    ++outcome.calls_done;
  }
}

class NumFieldTest : public testing::Test {
 protected:
  void SetUp() override {
    SimPc::PowerOn();
    *SharedOutcome() = Outcome{};
  }

  // Types the keys named in `names` (the case table's key names, blank-separated).
  static void Type(const std::string& names) {
    std::istringstream words(names);
    std::string name;
    while (words >> name) {
      int repeat = 1;
      const size_t star = name.find('*');
      if (star != std::string::npos) {
        repeat = std::atoi(name.c_str() + star + 1);
        name.resize(star);
      }
      CaseTable::Key key;
      ASSERT_TRUE(CaseTable::LookUpKey(name, key)) << name;
      for (int i = 0; i < repeat; ++i) {
        if (key.is_break) {
          SimPc::PushBreak();
        } else {
          SimPc::PushKeyWord(key.key_word);
        }
      }
    }
  }

  // Runs the calls; true when every call returned and every key was read.
  static bool Edit(const std::vector<FieldCall>& calls) {
    g_calls = calls;
    const SimPc::RunEnd end = SimPc::RunInChild(&EditFields);
    const SimPc::State& machine = SimPc::Machine();
    return end.returned && SharedOutcome()->calls_done == calls.size() &&
           machine.key_next == machine.key_count;
  }

  static std::string Cells(uint8_t row, uint8_t column, uint8_t width) {
    const uint8_t* screen = SimPc::VisibleMemory();
    std::string text;
    for (uint8_t i = 0; i < width; ++i) {
      text += static_cast<char>(screen[(row * 80 + column + i) * 2]);
    }
    return text;
  }

  static int Beeps() {
    int beeps = 0;
    const SimPc::State& machine = SimPc::Machine();
    for (uint32_t i = 0; i < machine.tone_count; ++i) beeps += machine.tones[i].frequency_hz == 400;
    return beeps;
  }

  static const Outcome& Result() { return *SharedOutcome(); }
};

// One call of EditNumber: the value and field it starts from, the keys, and what it leaves.
struct FieldCase {
  const char* name;
  int32_t value;
  uint8_t width;
  int32_t lower;
  int32_t higher;
  const char* keys;
  int32_t stored;
  uint8_t exit_code;
  const char* shown;  // the field's cells afterwards, '_' for the fill character
  int beeps;
};

constexpr int32_t kMin = INT32_MIN;
constexpr int32_t kMax = INT32_MAX;
using NumField::kAbort;
using NumField::kNext;
using NumField::kPageDown;
using NumField::kPageUp;
using NumField::kPrev;
using NumField::kSaveQuit;

const FieldCase kFieldCases[] = {
    // The exit keys and their codes.
    {"UpLeavesWithPrev", 7, 3, 0, 255, "Up", 7, kPrev, "7__", 0},
    {"DownLeavesWithNext", 7, 3, 0, 255, "Down", 7, kNext, "7__", 0},
    {"TabLeavesWithNext", 7, 3, 0, 255, "Tab", 7, kNext, "7__", 0},
    {"EnterLeavesWithNext", 7, 3, 0, 255, "Enter", 7, kNext, "7__", 0},
    {"CtrlMIsEnter", 7, 3, 0, 255, "Ctrl-M", 7, kNext, "7__", 0},
    {"PgUpLeavesWithPageUp", 7, 3, 0, 255, "PgUp", 7, kPageUp, "7__", 0},
    {"PgDnLeavesWithPageDown", 7, 3, 0, 255, "PgDn", 7, kPageDown, "7__", 0},
    {"EscLeavesWithSaveQuit", 7, 3, 0, 255, "Esc", 7, kSaveQuit, "7__", 0},
    {"CtrlCLeavesWithAbort", 7, 3, 0, 255, "Ctrl-C", 7, kAbort, "7__", 0},

    // Limits: both ends inclusive, refused exits beep and editing goes on.
    {"EveryExitKeyIsRefusedOutOfRange", 1, 2, 2, 19, "Up Down Tab Enter PgUp PgDn Esc Ctrl-C", 1,
     kAbort, "1_", 7},
    {"LowerLimitIsAccepted", 0, 3, -10, 5, "Backspace Minus 1 0 Enter", -10, kNext, "-10", 0},
    {"BelowLowerIsRefusedAndAbortStoresIt", 0, 3, -10, 5, "Backspace Minus 1 1 Enter Ctrl-C", -11,
     kAbort, "-11", 1},
    {"UpperLimitIsAccepted", 0, 3, -10, 5, "Backspace 5 Enter", 5, kNext, "5__", 0},
    {"AboveUpperIsRefused", 0, 3, -10, 5, "Backspace 6 Enter Ctrl-C", 6, kAbort, "6__", 1},
    {"LowerAboveHigherOnlyCtrlCLeaves", 5, 3, 10, 0, "Enter Esc Ctrl-C", 5, kAbort, "5__", 2},
    {"EditingGoesOnAfterARefusal", 1, 2, 2, 19, "Enter Backspace 9 Enter", 9, kNext, "9_", 1},

    // Starting texts: cut to the width.
    {"AValueWiderThanTheFieldIsCut", 1234, 3, 0, 255, "Enter", 123, kNext, "123", 0},
    {"ANegativeValueCutToItsMinusIsZero", -5, 1, 0, 255, "Enter", 0, kNext, "-", 0},

    // Digits in insert and overwrite mode.
    {"ADigitAfterZeroInsert", 0, 3, 0, 255, "5 Enter", 5, kNext, "5__", 0},
    {"ADigitAfterZeroOverwrite", 0, 3, 0, 255, "Ins 5 Enter", 5, kNext, "5__", 0},
    {"AFullFieldIgnoresDigitsInsert", 0, 2, 0, 21, "1 2 Enter", 1, kNext, "1_", 0},
    {"AFullFieldIgnoresDigitsOverwrite", 0, 2, 0, 21, "Ins 1 2 Enter", 1, kNext, "1_", 0},
    {"InsertModeFullTextIgnoresDigitAndMinus", 123, 3, 0, 255, "Home 9 Minus Enter", 123, kNext,
     "123", 0},
    {"OverwriteInAFullText", 123, 3, 0, 999, "Ins Home 9 Enter", 923, kNext, "923", 0},
    {"InsertInsideTheText", 12, 3, 0, 255, "Left 9 Enter", 192, kNext, "192", 0},
    {"OverwriteInsideAShortText", 12, 3, 0, 999, "Ins Home 9 End 3 Enter", 923, kNext, "923", 0},
    {"InsTwiceIsInsertAgain", 12, 3, 0, 999, "Ins Ins Home 9 Enter", 912, kNext, "912", 0},

    // The minus sign.
    {"OverwriteEmptyTextTakesAMinusThenDigits", 0, 3, -10, 5, "Ins Backspace Minus 4 Enter", -4,
     kNext, "-4_", 0},
    {"InsertMinusTwiceInFrontConvertsToZero", 5, 3, 0, 255, "Home Minus Home Minus Enter", 0, kNext,
     "--5", 0},
    {"OverwriteMinusReplacesTheFirstCharacter", 12, 3, -99, 99, "Ins Home Minus Enter", -2, kNext,
     "-2_", 0},
    {"OverwriteMinusOnAMinus", -2, 3, -99, 99, "Ins Home Minus Enter", -2, kNext, "-2_", 0},
    {"MinusAfterTheStartIsIgnored", 12, 3, 0, 255, "Minus Left Minus Enter", 12, kNext, "12_", 0},
    {"ADigitBeforeTheMinusConvertsToZero", 0, 3, -99, 99, "Backspace Minus 3 Home 5 Enter", 0,
     kNext, "5-3", 0},

    // Deleting.
    {"BackspaceInsideTheText", 123, 3, 0, 255, "Left Backspace Enter", 13, kNext, "13_", 0},
    {"DelInsideTheText", 123, 3, 0, 255, "Home Del Enter", 23, kNext, "23_", 0},
    {"AnEmptyTextIsZero", 123, 3, 0, 255, "Backspace*3 Enter", 0, kNext, "___", 0},
    {"HomeThenEndAppends", 123, 4, 0, 9999, "Home End 4 Enter", 1234, kNext, "1234", 0},

    // Leading zeros: stored as the number, and shown as it unless a minus sign leads.
    {"LeadingZerosAreRedrawnAsTheNumber", 0, 3, 0, 255, "0 7 Enter", 7, kNext, "7__", 0},
    {"DoubleZeroIsShownAsZero", 0, 3, 0, 255, "0 Enter", 0, kNext, "0__", 0},
    {"MinusZeroFiveStaysAsTyped", 0, 3, -10, 5, "Backspace Minus 0 5 Enter", -5, kNext, "-05", 0},
    {"AbortAlsoRedrawsLeadingZeros", 0, 3, 0, 255, "0 9 Ctrl-C", 9, kAbort, "9__", 0},

    // Keys of no use: silence or a beep, never a change.
    {"SilentKeysChangeNothing", 42, 3, 0, 255,
     "Left*3 Backspace Right*3 Del F1 F12 Alt-X Ctrl-A Ctrl-Z Code-10 Code-31 Scan-1 Ctrl-Left "
     "Enter",
     42, kNext, "42_", 0},
    {"LettersSpacePlusFullStopAndGraphicsBeep", 42, 3, 0, 255,
     "a Z Space Plus Period Slash Comma Code-177 Code-255 Code-58 Enter", 42, kNext, "42_", 10},

    // The 32-bit range.
    {"TheLargestNumber", 0, 11, kMin, kMax, "Backspace 2 1 4 7 4 8 3 6 4 7 Enter", kMax, kNext,
     "2147483647_", 0},
    {"TheSmallestNumber", kMin, 11, kMin, kMax, "Enter", kMin, kNext, "-2147483648", 0},
    {"PastTheLargestIsZero", 0, 11, kMin, kMax, "Backspace 2 1 4 7 4 8 3 6 4 8 Enter", 0, kNext,
     "2147483648_", 0},
    {"PastTheSmallestIsZero", kMin, 11, kMin, kMax, "Backspace 9 Enter", 0, kNext, "-2147483649",
     0},
    {"ManyLeadingZeros", 0, 11, kMin, kMax, "0*9 7 Enter", 7, kNext, "7__________", 0},
};

void PrintTo(const FieldCase& field_case, std::ostream* out) { *out << field_case.name; }

class FieldCaseTest : public NumFieldTest, public testing::WithParamInterface<FieldCase> {};

TEST_P(FieldCaseTest, EditsAsTheKeysSay) {
  const FieldCase& field_case = GetParam();
  Type(field_case.keys);
  FieldCall call;
  call.value = field_case.value;
  call.width = field_case.width;
  call.column = 3;
  call.lower = field_case.lower;
  call.higher = field_case.higher;
  ASSERT_TRUE(Edit({call}));
  EXPECT_EQ(Result().values[0], field_case.stored);
  EXPECT_EQ(int{Result().exit_codes[0]}, int{field_case.exit_code});
  EXPECT_EQ(Cells(call.row, call.column, call.width), field_case.shown);
  EXPECT_EQ(Beeps(), field_case.beeps);
}

std::string FieldCaseName(const testing::TestParamInfo<FieldCase>& param_info) {
  return param_info.param.name;
}

INSTANTIATE_TEST_SUITE_P(Keys, FieldCaseTest, testing::ValuesIn(kFieldCases), FieldCaseName);

TEST_F(NumFieldTest, TheModeAndCursorShapeCarryOverFromOneCallToTheNext) {
  SimPc::Machine().cursor.start_line = 3;  // the console's own shape, kept until Ins
  SimPc::Machine().cursor.end_line = 5;
  Type("Enter Ins Enter Home 9 Ins Enter");
  FieldCall first;
  first.value = 12;
  ASSERT_TRUE(Edit({first, first, first}));
  EXPECT_EQ(int{Result().modes[0]}, 0);
  EXPECT_EQ(int{Result().modes[1]}, 1);
  EXPECT_EQ(Result().values[2], 92);  // overwritten, in the mode of the call before
  EXPECT_EQ(int{Result().modes[2]}, 0);
  EXPECT_EQ(int{SimPc::Machine().cursor.start_line}, 6);
  EXPECT_EQ(int{SimPc::Machine().cursor.end_line}, 7);
}

TEST_F(NumFieldTest, InsSetsTheCursorShapeAndNothingElseDoes) {
  SimPc::Machine().cursor.start_line = 3;
  SimPc::Machine().cursor.end_line = 5;
  Type("5 Left Enter");
  ASSERT_TRUE(Edit({FieldCall{}}));
  EXPECT_EQ(int{SimPc::Machine().cursor.start_line}, 3);
  EXPECT_EQ(int{SimPc::Machine().cursor.end_line}, 5);

  SetUp();
  Type("Ins Enter");
  ASSERT_TRUE(Edit({FieldCall{}}));
  EXPECT_EQ(int{SimPc::Machine().cursor.start_line}, 0);
  EXPECT_EQ(int{SimPc::Machine().cursor.end_line}, 7);
}

TEST_F(NumFieldTest, TheFieldDrawsOverTheScreenItFindsInItsColours) {
  uint8_t* screen = SimPc::VisibleMemory();
  for (int column = 0; column < 80; ++column) {
    screen[(5 * 80 + column) * 2] = 'x';
    screen[(5 * 80 + column) * 2 + 1] = 0x4E;
  }
  Type("Enter");
  FieldCall call;
  call.value = 7;
  call.foreground = 14;
  call.background = 2;
  ASSERT_TRUE(Edit({call}));
  EXPECT_EQ(Cells(5, 8, 7), "xx7__xx");
  for (int column = 8; column < 15; ++column) {
    const bool in_field = column >= 10 && column < 13;
    EXPECT_EQ(int{screen[(5 * 80 + column) * 2 + 1]}, in_field ? 0x2E : 0x4E) << column;
  }
}

TEST_F(NumFieldTest, EveryVisibleChangePresentsTheWholeFieldBufferAndNoOtherKeyDoes) {
  // Frames: the first drawing, the appended digit, the insert, the Backspace; Left, Home,
  // End, Right and a refused exit show nothing new.
  Type("4 Left 9 Home End Right Backspace Up Ctrl-C");
  FieldCall call;
  call.value = 1;
  call.lower = 500;
  call.higher = 600;
  ASSERT_TRUE(Edit({call}));
  EXPECT_EQ(SimPc::Machine().frame_count, 4u);
  EXPECT_EQ(Cells(5, 10, 3), "19_");
}

TEST_F(NumFieldTest, TheHardwareCursorFollowsTheEditingPosition) {
  // The field ends at the screen's edge: with the cursor after the last character the
  // position is off the screen, and the hardware cursor stays where it was.
  Type("Home Up");
  FieldCall call;
  call.value = 123;
  call.column = 77;
  call.row = 24;
  ASSERT_TRUE(Edit({call}));
  EXPECT_EQ(int{SimPc::Machine().cursor.row}, 24);
  EXPECT_EQ(int{SimPc::Machine().cursor.column}, 77);

  SetUp();
  SimPc::Machine().cursor.row = 2;
  SimPc::Machine().cursor.column = 9;
  Type("Enter");
  ASSERT_TRUE(Edit({call}));
  EXPECT_EQ(int{SimPc::Machine().cursor.row}, 2);
  EXPECT_EQ(int{SimPc::Machine().cursor.column}, 9);
}

TEST_F(NumFieldTest, TheCursorStandsAfterTheTextWhileAKeyIsAwaited) {
  Type("Left");  // then the script runs out: the field waits for the next key
  FieldCall call;
  call.value = 45;
  call.column = 20;
  call.row = 7;
  EXPECT_FALSE(Edit({call}));
  EXPECT_TRUE(SimPc::Machine().keys_ran_out);
  EXPECT_EQ(int{SimPc::Machine().cursor.row}, 7);
  EXPECT_EQ(int{SimPc::Machine().cursor.column}, 21);
}

TEST_F(NumFieldTest, ABeepLastsOneHundredMillisecondsAndKeysTypedMeanwhileFollowInOrder) {
  Type("a Enter Plus 3 Enter");
  FieldCall call;
  call.value = 1;
  call.lower = 10;
  call.higher = 20;
  ASSERT_TRUE(Edit({call}));
  EXPECT_EQ(Result().values[0], 13);
  const SimPc::State& machine = SimPc::Machine();
  const SimPc::ToneEvent expected[] = {{0, 400}, {100, 0},   {100, 400},
                                       {200, 0}, {200, 400}, {300, 0}};
  ASSERT_EQ(machine.tone_count, 6u);
  for (uint32_t i = 0; i < 6; ++i) {
    EXPECT_EQ(machine.tones[i].time_ms, expected[i].time_ms) << i;
    EXPECT_EQ(machine.tones[i].frequency_hz, expected[i].frequency_hz) << i;
  }
  EXPECT_EQ(machine.tone_frequency_hz, 0) << "the speaker is silent again";
}

}  // namespace
