// The DOS platform's services in DOSBox, one by one: PLATFORM.COM (platform_checks.cpp) runs
// in the same DOSBox start as the program cases and reports a line per check.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "tests/dos/dosbox_session.h"

namespace {

// Each report line is a name, one space and a value. The split is at the first space, so a value
// may contain more of them. Lines without a space are passed over, a repeated name keeps its last
// value, and a file that can't be opened gives an empty report.
std::map<std::string, std::string> ReadReport(const std::string& path) {
  std::map<std::string, std::string> report;
  std::ifstream file(path, std::ios::binary);
  std::string line;
  while (std::getline(file, line)) {
    // The file is read in binary and getline removes only the line feed, so the carriage return of
    // a DOS line end would stay on the value, and "80" would not match.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const size_t space = line.find(' ');
    if (space != std::string::npos) report[line.substr(0, space)] = line.substr(space + 1);
  }
  return report;
}

// Values are compared as text, so a number must be written just as the report prints it, without
// leading zeros.
struct Expected {
  const char* name;
  const char* value;
};

// DOS error numbers: 2 file not found, 3 path not found, 6 invalid handle, 15 invalid drive.
constexpr Expected kDisplay[] = {
    {"video-mode", "3"},    {"columns", "80"},
    {"read-mode", "3"},     {"cursor-row", "12"},
    {"cursor-column", "5"}, {"cursor-start", "38"},
    {"cursor-end", "7"},    {"display-bytes-read-back", "4000"},
};

// Rows are looked up by name, so their order here doesn't affect the result. The attribute value
// 16 is the DOS directory bit.
constexpr Expected kDirectories[] = {
    {"start", "C:\\PLATFORM"},
    {"change-empty", "0"},
    {"after-empty", "C:\\PLATFORM"},
    {"change-sub", "0"},
    {"in-sub", "C:\\PLATFORM\\SUB"},
    {"return", "0"},
    {"returned", "C:\\PLATFORM"},
    {"change-missing", "3"},
    {"change-file", "3"},
    {"change-with-zero", "3"},  // "SUB" and a character 0 names nothing
    {"change-no-drive", "15"},
    {"change-no-drive-path", "15"},
    {"change-no-letter", "15"},
    {"after-refusals", "C:\\PLATFORM"},
    {"change-drive-lower-case", "0"},
    {"after-drive-alone", "C:\\PLATFORM"},  // a drive alone changes nothing else
    {"change-drive-relative", "0"},
    {"in-sub-by-drive", "C:\\PLATFORM\\SUB"},
    {"change-root", "0"},
    {"at-root", "C:\\"},
    {"change-other-drive", "0"},
    {"on-other-drive", "D:\\"},
    {"return-across-drives", "0"},
    {"returned-across-drives", "C:\\PLATFORM"},
    {"attributes-file", "0"},
    {"attributes-file-value", "0"},
    {"attributes-sub", "0"},
    {"attributes-sub-value", "16"},
    {"attributes-missing", "2"},
    {"attributes-with-zero", "2"},
};

// The size of 13 after writing one byte past the end of 10 puts that byte at offset 12. The write
// of nothing has its own rows because a DOS write of zero bytes sets the file's length to the
// current position.
constexpr Expected kFiles[] = {
    {"open-missing", "2"},
    {"open-missing-path", "3"},
    {"open", "0"},
    {"seek-end", "0"},
    {"size", "10"},
    {"seek-start", "0"},
    {"position", "3"},
    {"read", "0"},
    {"read-count", "1"},
    {"read-byte", "51"},  // '3'
    {"seek-current", "0"},
    {"position-after-current", "6"},
    {"read-at-end", "0"},
    {"read-at-end-count", "0"},
    {"write-past-end", "0"},
    {"write-count", "1"},
    {"size-after-write", "13"},
    {"write-nothing", "0"},
    {"write-nothing-count", "0"},
    {"size-after-writing-nothing", "13"},  // not cut at the position, 5
    {"get-stamp", "0"},
    {"stamp-has-a-date", "1"},
    {"set-stamp", "0"},
    {"close", "0"},
    {"close-again", "6"},
    {"seek-closed", "6"},
};

// The last row comes from the report line "end of-report", split at its space. It is missing if
// the program stopped before printing it.
constexpr Expected kBreakSpeakerMouse[] = {
    {"break-before-arming", "0"},   {"control-c-returns", "1"},  // INT 23h returns, so DOS goes on
    {"critical-error-answer", "3"},                              // INT 24h fails the call
    {"break-after-arming", "0"},    {"break-after-ctrl-break", "1"},
    {"read-after-break", "0"},      {"speaker-off", "0"},
    {"speaker-at-18-hz", "0"},  // 18 Hz and below leave the speaker as it is
    {"speaker-at-400-hz", "3"},     {"speaker-after-off", "0"},
    {"mouse-reset", "65535"},  // DOSBox's own mouse driver
    {"mouse-has-buttons", "1"},     {"end", "of-report"},
};

// Counts of wrong results over every length and overlap tried (platform_checks.cpp).
constexpr Expected kMemoryRoutines[] = {
    {"memory-moves-wrong", "0"},
    {"memory-copies-wrong", "0"},
    {"memory-fills-wrong", "0"},
    {"far-copies-wrong", "0"},
};

class DosPlatform : public testing::Test {
 protected:
  // This runs once before the first test of the suite, so the tests share one parsed report.
  static void SetUpTestSuite() { report_ = ReadReport(Session().platform_report); }

  // The table's length is deduced from the array, so rows can be added without keeping a count.
  template <size_t N>
  static void ExpectAll(const Expected (&table)[N]) {
    // The session's error comes first, as a failed session would otherwise show up as a long list
    // of missing names. ASSERT_EQ leaves just this function, which is enough because each calling
    // test does nothing after it.
    ASSERT_EQ(Session().error, "") << Session().log;
    for (const Expected& expected : table) {
      const auto found = report_.find(expected.name);
      if (found == report_.end()) {
        ADD_FAILURE() << "PLATFORM.COM did not report " << expected.name;
        // The loop goes on after a missing name, so one run lists all the gaps and wrong values of
        // the table.
        continue;
      }
      EXPECT_EQ(found->second, expected.value) << expected.name;
    }
  }

  // The report is static because SetUpTestSuite runs without a test object, and each test gets a
  // new one.
  static std::map<std::string, std::string> report_;
};

std::map<std::string, std::string> DosPlatform::report_;

TEST_F(DosPlatform, DisplayMemoryCursorAndMode) { ExpectAll(kDisplay); }
TEST_F(DosPlatform, DrivesDirectoriesAndAttributes) { ExpectAll(kDirectories); }
TEST_F(DosPlatform, FileServices) { ExpectAll(kFiles); }
TEST_F(DosPlatform, BreakHandlersSpeakerAndMouse) { ExpectAll(kBreakSpeakerMouse); }
TEST_F(DosPlatform, MemoryRoutinesMoveEveryLengthAndOverlap) { ExpectAll(kMemoryRoutines); }

TEST_F(DosPlatform, HeapHandsOutEveryImageThatFitsThenNone) {
  ASSERT_EQ(Session().error, "") << Session().log;
  // The number of images depends on the memory that is free, so it has a lower limit here and no
  // fixed value. The limit needs a number, while the comparisons below match the reported texts
  // with each other.
  const int images = std::stoi(report_["images"]);
  EXPECT_GE(images, 4) << "the four screen images of a run do not fit";
  EXPECT_EQ(report_["images-in-place"], report_["images"]) << "images overlap or leave the heap";
  EXPECT_EQ(report_["images-fit-exactly"], report_["images"]);
  EXPECT_EQ(report_["after-the-last"], "1");
}

}  // namespace
