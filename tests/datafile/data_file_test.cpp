/*
 * Runs DataFile on a real profile file in a game directory, while SimPc counts the file services
 * and makes chosen calls fail. DataFile keeps one open file between calls, so the tests pair opens
 * with closes and the fixture closes whatever is left. Failures that stop the program run in a
 * child of the simulated PC; its exit status, output and effect on the file are checked
 * afterwards.
 */
#include "datafile/data_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/shared/posix_files/dos_files.h"
#include "platform/sim/sim_pc.h"
#include "tests/support/game_dir.h"

namespace {

using TestSupport::FileTime;
using TestSupport::GameDir;
using TestSupport::ToShortText;

const ShortText kProfilePath = ToShortText("userdata\\users.dat");
// Seconds, then nanoseconds. The odd nanoseconds make a stamp put back with less precision compare
// unequal.
const FileTime kOldTime{784042930, 123456789};

// A game directory with a 66-byte profile file carrying kOldTime, entered.
class DataFileTest : public ::testing::Test {
 protected:
  // The time is set after the profile is written, because writing would replace it. Entering the
  // directory lets the relative kProfilePath find the file.
  void SetUp() override {
    SimPc::PowerOn();
    original_ = TestSupport::CountingBytes(66);
    dir_.WriteProfile(original_);
    dir_.SetModificationTime(TestSupport::kProfileFile, kOldTime);
    dir_.Enter();
  }
  // Also covers a test that an ASSERT ended early. With nothing open the call just returns 1,
  // which is ignored here.
  void TearDown() override { DataFile::CloseDataFile(); }

  FileTime ProfileTime() const { return dir_.ModificationTime(TestSupport::kProfileFile); }
  // True when another opener is refused, that is while the data file holds the profile.
  static bool ProfileHeld() {
    // Opens through PosixDos, past DataFile's own state, and closes at once so that the probe
    // holds nothing itself. Any failed open counts as held, so the answer means something only
    // while the profile exists and is writable.
    Platform::FileHandle other{};
    if (PosixDos::FileOpenReadWrite(kProfilePath.chars, kProfilePath.length, other) != 0) {
      return true;
    }
    PosixDos::FileClose(other);
    return false;
  }

  GameDir dir_;
  std::vector<uint8_t> original_;
};

TEST_F(DataFileTest, TheExpectedSizeIsComparedOnlyWhenItIsNotZero) {
  struct Case {
    size_t file_size;
    int32_t expected_size;
    DataFile::OpenResult result;
  };
  // 70000 does not fit in 16 bits. The last case, 135536 against 70000, has the same low 16 bits
  // (4464), so a comparison cut to 16 bits would wrongly accept it.
  const Case cases[] = {
      {66, 66, DataFile::kOk},        {65, 66, DataFile::kWrongSize},
      {67, 66, DataFile::kWrongSize}, {0, 0, DataFile::kOk},
      {66, 0, DataFile::kOk},         {70000, 0, DataFile::kOk},
      {70000, 70000, DataFile::kOk},  {70000 + 65536, 70000, DataFile::kWrongSize},
  };
  for (const Case& c : cases) {
    dir_.WriteProfile(TestSupport::CountingBytes(c.file_size));
    // Starts the service counts afresh, so that the seek count below belongs to this case alone.
    SimPc::PowerOn();
    EXPECT_EQ(DataFile::OpenDataFile(kProfilePath, c.expected_size), c.result)
        << c.file_size << " against " << c.expected_size;
    // Open on Ok and WrongSize alike; the size query leaves the position at 0.
    EXPECT_TRUE(ProfileHeld());
    // An empty file has no byte 0, and reading it would stop the program with error 100.
    if (c.file_size > 0) {
      EXPECT_EQ(DataFile::ReadByteAt(0), 0);
    }
    // With a nonzero expected size the open itself seeks three times (position, end, back), so the
    // count is checked only without one.
    if (c.expected_size == 0) {
      EXPECT_EQ(SimPc::Machine().service_calls[SimPc::kServiceSeek], c.file_size > 0 ? 1u : 0u)
          << "no size query, only ReadByteAt's move";
    }
    DataFile::CloseDataFile();
  }
}

TEST_F(DataFileTest, AProfileThatCannotBeUsedIsReportedAndLeavesNothingOpen) {
  struct Case {
    const char* about;
    void (*prepare)(GameDir&);
    DataFile::OpenResult result;
  };
  // The "no userdata" case enters the userdata directory itself, from where the relative path
  // leads nowhere. A directory in the profile's place counts as not found, a read-only file as one
  // that cannot be opened.
  const Case cases[] = {
      {"missing", [](GameDir& dir) { remove(dir.PathOf(TestSupport::kProfileFile).c_str()); },
       DataFile::kNotFound},
      {"a directory",
       [](GameDir& dir) {
         remove(dir.PathOf(TestSupport::kProfileFile).c_str());
         dir.MakeDirectory(TestSupport::kProfileFile);
       },
       DataFile::kNotFound},
      {"no userdata", [](GameDir& dir) { dir.Enter("userdata"); }, DataFile::kNotFound},
      {"read-only", [](GameDir& dir) { dir.SetMode(TestSupport::kProfileFile, 0444); },
       DataFile::kCannotOpen},
  };
  for (const Case& c : cases) {
    // A directory of its own for each case keeps one preparation from reaching the next.
    GameDir dir;
    dir.WriteProfile(original_);
    dir.Enter();
    c.prepare(dir);
    EXPECT_EQ(DataFile::OpenDataFile(kProfilePath, 0), c.result) << c.about;
    // The result 1 is the proof that the failed open kept no file: closing an open one gives 0.
    EXPECT_EQ(DataFile::CloseDataFile(), 1) << c.about << ": nothing was open";
  }
}

TEST_F(DataFileTest, AProfileThatAnotherProgramHoldsCannotBeOpened) {
  Platform::FileHandle other{};
  ASSERT_EQ(PosixDos::FileOpenReadWrite(kProfilePath.chars, kProfilePath.length, other), 0);
  EXPECT_EQ(DataFile::OpenDataFile(kProfilePath, 0), DataFile::kCannotOpen);
  PosixDos::FileClose(other);
  EXPECT_EQ(DataFile::OpenDataFile(kProfilePath, 0), DataFile::kOk);
  // A second open while the file is open is refused and keeps the first.
  EXPECT_EQ(DataFile::OpenDataFile(kProfilePath, 0), DataFile::kCannotOpen);
  // Reads through the first open, which the refused second one must not have replaced or closed.
  EXPECT_EQ(DataFile::ReadByteAt(5), 5);
  EXPECT_EQ(DataFile::CloseDataFile(), 0);
  EXPECT_FALSE(ProfileHeld());
}

TEST_F(DataFileTest, ClosingPutsTheStampBackToTheNanosecondWithAndWithoutWrites) {
  ASSERT_EQ(DataFile::OpenDataFile(kProfilePath, 0), DataFile::kOk);
  EXPECT_EQ(DataFile::ReadByteAt(29), 29);
  EXPECT_EQ(DataFile::ReadByteAt(65), 65);
  EXPECT_EQ(DataFile::CloseDataFile(), 0);
  EXPECT_EQ(ProfileTime(), kOldTime);
  EXPECT_EQ(dir_.ReadProfile(), original_);

  ASSERT_EQ(DataFile::OpenDataFile(kProfilePath, 66), DataFile::kOk);
  // Offset 29 before 0, so the second write has to move backwards. The read below then checks the
  // new byte through the same open file, before any close.
  DataFile::WriteByteAt(29, 0xAA);
  DataFile::WriteByteAt(0, 0xBB);
  EXPECT_EQ(DataFile::ReadByteAt(29), 0xAA);
  EXPECT_EQ(DataFile::CloseDataFile(), 0);
  EXPECT_EQ(ProfileTime(), kOldTime);
  std::vector<uint8_t> expected = original_;
  expected[29] = 0xAA;
  expected[0] = 0xBB;
  EXPECT_EQ(dir_.ReadProfile(), expected);
  EXPECT_FALSE(ProfileHeld());
}

TEST_F(DataFileTest, AStampThatCouldNotBeReadLeavesTheTimeOfTheLastChange) {
  // The arguments are the service, the number of its calls to let through first, and the error for
  // the next one. The open still succeeds, but the close then has no stamp to put back.
  SimPc::InjectFileFault(SimPc::kServiceGetStamp, 0, 6);
  ASSERT_EQ(DataFile::OpenDataFile(kProfilePath, 0), DataFile::kOk);
  DataFile::WriteByteAt(1, 0xCC);
  EXPECT_EQ(DataFile::CloseDataFile(), 0);
  const FileTime after = ProfileTime();
  EXPECT_NE(after, kOldTime);
  // An unread stamp written back as zero would also differ from kOldTime, so only this comparison
  // rules it out.
  EXPECT_GT(after.seconds, kOldTime.seconds) << "not turned into 1970";
}

TEST_F(DataFileTest, FailuresOfTheStampAndTheCloseAreNoStop) {
  SimPc::InjectFileFault(SimPc::kServiceSetStamp, 0, 5);
  ASSERT_EQ(DataFile::OpenDataFile(kProfilePath, 0), DataFile::kOk);
  EXPECT_EQ(DataFile::CloseDataFile(), 0);

  // Unlike a lost stamp, a failed close shows in the result, 1. The fault hits one call only: the
  // last close below returns 0 again.
  SimPc::InjectFileFault(SimPc::kServiceClose, 0, 5);
  ASSERT_EQ(DataFile::OpenDataFile(kProfilePath, 0), DataFile::kOk);
  EXPECT_EQ(DataFile::CloseDataFile(), 1);
  // Closed in every case: the file is free and the data file can open it again.
  EXPECT_FALSE(ProfileHeld());
  EXPECT_EQ(DataFile::OpenDataFile(kProfilePath, 0), DataFile::kOk);
  EXPECT_EQ(DataFile::CloseDataFile(), 0);
}

// ---- Fatal failures, each run in a child of the simulated PC ----------------------------------

int32_t g_expected_size;
// The body run in the child takes no arguments, so the expected size comes through
// g_expected_size. The profile's 66 bytes are at offsets 0 to 65, which makes 66 the first one
// past the end.
void OpenAndReadPastTheEnd() {
  DataFile::OpenDataFile(kProfilePath, g_expected_size);
  DataFile::ReadByteAt(66);
}
void OpenWriteTwiceThenReadPastTheEnd() {
  DataFile::OpenDataFile(kProfilePath, 0);
  DataFile::WriteByteAt(3, 0xA3);
  DataFile::WriteByteAt(64, 0xA4);
  DataFile::ReadByteAt(66);
}

TEST_F(DataFileTest, ReadingAtTheEndOfTheFileStopsWithError100) {
  // Once without and once with the size query, whose seeks must not change the error or its place.
  for (int32_t expected_size : {0, 66}) {
    SimPc::PowerOn();
    g_expected_size = expected_size;
    const SimPc::RunEnd end = SimPc::RunInChild(OpenAndReadPastTheEnd);
    ASSERT_TRUE(end.ended);
    EXPECT_EQ(SimPc::Machine().exit_status, 100);
    EXPECT_STREQ(SimPc::Machine().stdout_text, "Runtime error 100 at 0005:0023.\r\n");
  }
}

TEST_F(DataFileTest, AStopAfterWritesKeepsTheBytesWrittenAndNotTheStamp) {
  const SimPc::RunEnd end = SimPc::RunInChild(OpenWriteTwiceThenReadPastTheEnd);
  ASSERT_TRUE(end.ended);
  EXPECT_EQ(SimPc::Machine().exit_status, 100);
  std::vector<uint8_t> expected = original_;
  expected[3] = 0xA3;
  expected[64] = 0xA4;
  EXPECT_EQ(dir_.ReadProfile(), expected);
  // The stop lets the file go without putting the stamp back, so the time of the writes remains.
  EXPECT_NE(ProfileTime(), kOldTime);
  EXPECT_FALSE(ProfileHeld()) << "the end of the program lets the file go";
}

TEST_F(DataFileTest, EveryOtherFailureStopsWithItsNumberAndItsOwnPlace) {
  struct Case {
    const char* about;
    SimPc::FileService service;
    // Calls of `service` that succeed before the failing one. The size query's three seeks are
    // thus reached with 0, 1 and 2.
    uint32_t skip;
    // 0 is no error but a call that transfers nothing: a read then stops with 100, a write with
    // 101.
    uint16_t error;
    void (*body)();
    uint8_t status;
    // The last number tells the place: 0011 to 0013 in the size query, 0021 to 0023 in a read and
    // 0031 to 0033 in a write, in the order not open, moving, transfer for the last two.
    const char* line;
  };
  const Case cases[] = {
      {"size: taking the position", SimPc::kServiceSeek, 0, 6,
       [] { DataFile::OpenDataFile(kProfilePath, 66); }, 6, "Runtime error 006 at 0005:0011.\r\n"},
      {"size: moving to the end", SimPc::kServiceSeek, 1, 6,
       [] { DataFile::OpenDataFile(kProfilePath, 66); }, 6, "Runtime error 006 at 0005:0012.\r\n"},
      {"size: moving back", SimPc::kServiceSeek, 2, 25,
       [] { DataFile::OpenDataFile(kProfilePath, 66); }, 25, "Runtime error 025 at 0005:0013.\r\n"},
      {"read: moving", SimPc::kServiceSeek, 0, 6,
       [] {
         DataFile::OpenDataFile(kProfilePath, 0);
         DataFile::ReadByteAt(29);
       },
       6, "Runtime error 006 at 0005:0022.\r\n"},
      {"read: refused", SimPc::kServiceRead, 0, 5,
       [] {
         DataFile::OpenDataFile(kProfilePath, 0);
         DataFile::ReadByteAt(29);
       },
       5, "Runtime error 005 at 0005:0023.\r\n"},
      {"read: no byte", SimPc::kServiceRead, 0, 0,
       [] {
         DataFile::OpenDataFile(kProfilePath, 0);
         DataFile::ReadByteAt(29);
       },
       100, "Runtime error 100 at 0005:0023.\r\n"},
      {"write: moving", SimPc::kServiceSeek, 1, 6,
       [] {
         // Opened without a size query, so the first write's move is seek 0 and passes; the fault
         // meets the second write's move to 31.
         DataFile::OpenDataFile(kProfilePath, 0);
         DataFile::WriteByteAt(29, 1);
         DataFile::WriteByteAt(31, 1);
       },
       6, "Runtime error 006 at 0005:0032.\r\n"},
      {"write: refused", SimPc::kServiceWrite, 0, 5,
       [] {
         DataFile::OpenDataFile(kProfilePath, 0);
         DataFile::WriteByteAt(29, 1);
       },
       5, "Runtime error 005 at 0005:0033.\r\n"},
      {"write: disk full", SimPc::kServiceWrite, 0, 0,
       [] {
         DataFile::OpenDataFile(kProfilePath, 0);
         DataFile::WriteByteAt(29, 1);
       },
       101, "Runtime error 101 at 0005:0033.\r\n"},
      {"read: not open", SimPc::kServiceCount, 0, 0, [] { DataFile::ReadByteAt(0); }, 103,
       "Runtime error 103 at 0005:0021.\r\n"},
      {"write: not open", SimPc::kServiceCount, 0, 0,
       [] {
         // The failed open is ignored on purpose: the stop comes only with the write, as 103 for a
         // file that is not open.
         DataFile::OpenDataFile(ToShortText("userdata\\missing.dat"), 0);
         DataFile::WriteByteAt(0, 1);
       },
       103, "Runtime error 103 at 0005:0031.\r\n"},
      {"write: after the close", SimPc::kServiceCount, 0, 0,
       [] {
         DataFile::OpenDataFile(kProfilePath, 0);
         DataFile::CloseDataFile();
         DataFile::WriteByteAt(0, 1);
       },
       103, "Runtime error 103 at 0005:0031.\r\n"},
  };
  for (const Case& c : cases) {
    SimPc::PowerOn();
    // kServiceCount marks a case that needs no fault, because using the closed data file is the
    // failure.
    if (c.service != SimPc::kServiceCount) SimPc::InjectFileFault(c.service, c.skip, c.error);
    const SimPc::RunEnd end = SimPc::RunInChild(c.body);
    ASSERT_TRUE(end.ended) << c.about;
    EXPECT_STREQ(SimPc::Machine().stdout_text, c.line) << c.about;
    EXPECT_EQ(SimPc::Machine().exit_status, c.status) << c.about;
  }
}

}  // namespace
