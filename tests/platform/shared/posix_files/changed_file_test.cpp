// Whether a save goes ahead when another program did something to the save file while the
// form was up, judged on the simulated PC through the POSIX file services, with the metadata
// of shares and FUSE file systems presented by share_metadata.cpp (linked in): what changes
// no data saves and keeps the date; what changes the data is refused and left as it was.
#include <errno.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "editor/editor.h"
#include "platform/shared/posix_files/dos_files.h"
#include "platform/sim/sim_pc.h"
#include "tests/support/game_dir.h"

namespace {

using TestSupport::FileTime;

constexpr FileTime kBeforeOpen{784042930, 123456789};
constexpr const char* kBeforeOpenText = "@784042930.123456789";
constexpr const char* kSaved = "SaveGame successfully updated, enjoy!";
constexpr const char* kNotWritten = "\"userdata\\users.dat\" can't be written to disk...";
constexpr uint8_t kEsc = 27;
constexpr uint8_t kDown = 80;  // scan code
constexpr uint32_t kSize = 66;
constexpr uint32_t kEdited = 41;  // the second setting's byte, which the keys below set to 7

// The share's way of showing times, for one case.
struct Metadata {
  bool round_later;   // times rounded to whole seconds once the other program has run
  long tick_seconds;  // 0: no rounding of its own; else every time rounded to this tick
  bool fuse_times;    // a futimens that leaves a time out does nothing
};

struct Case {
  const char* name;
  std::string command;  // the other program, in the game directory
  Metadata metadata;
  bool saves;
};

std::string ResultLine() {
  char row[81];
  SimPc::RowText(SimPc::VisibleMemory(), SimPc::Machine().cursor.row, row);
  std::string line = row;
  return line.substr(0, line.find_last_not_of(' ') + 1);
}

void SetMetadata(const Metadata& metadata, const std::string& trigger) {
  setenv("BMEDIT_SHARE_ROUND_AFTER",
         metadata.round_later || metadata.tick_seconds != 0 ? trigger.c_str() : "", 1);
  setenv("BMEDIT_SHARE_TICK_SECONDS", std::to_string(metadata.tick_seconds).c_str(), 1);
  setenv("BMEDIT_SHARE_FUSE_TIMES", metadata.fuse_times ? "1" : "0", 1);
}

void ClearMetadata() {
  unsetenv("BMEDIT_SHARE_ROUND_AFTER");
  unsetenv("BMEDIT_SHARE_TICK_SECONDS");
  unsetenv("BMEDIT_SHARE_FUSE_TIMES");
}

std::vector<uint8_t> Profile() { return std::vector<uint8_t>(kSize, 4); }

// The profile with one byte changed, and a copy of it beside the game's with the game's stamp:
// what the game would write.
const char* const kPrepareOther =
    "cp -p userdata/users.dat other.dat && "
    "printf '\\013' | dd of=other.dat bs=1 seek=29 conv=notrunc "
    "status=none && touch -d @784042930.123456789 other.dat";

TEST(ChangedFileTest, MetadataAloneSavesAndAnyChangeOfTheDataIsRefused) {
  const Metadata plain{false, 0, false};
  const Metadata share{true, 0, false};
  const Metadata fuse{false, 0, true};
  // ext4 with 1-second stamps, exFAT or a share, where the file's times, the game's write and
  // the other program's all fall within one tick: here one so long that every time of these
  // years does (2^31 seconds).
  const Metadata coarse{false, 2147483648L, false};
  const std::string put_back =
      std::string(" && touch -d ") + kBeforeOpenText + " userdata/users.dat";
  const Case cases[] = {
      {"chmod to the mode it has", "chmod 644 userdata/users.dat", plain, true},
      {"a hard link", "ln userdata/users.dat userdata/x", plain, true},
      {"an extended attribute", "setfattr -n user.indexed -v 1 userdata/users.dat", plain, true},
      {"the access time put back", "touch -a -d @700000000 userdata/users.dat", plain, true},
      {"touched", "touch -m -d @1700000000 userdata/users.dat", plain, true},
      {"the share's times rounded later", "touch round", share, true},
      {"a FUSE file system", "true", fuse, true},
      {"rewritten with the same size within one tick",
       std::string(kPrepareOther) + " && cat other.dat > userdata/users.dat", coarse, false},
      {"cp -p", std::string(kPrepareOther) + " && cp -p other.dat userdata/users.dat", coarse,
       false},
      {"rewritten, the time put back",
       "printf '\\013' | dd of=userdata/users.dat bs=1 seek=29 conv=notrunc status=none" + put_back,
       coarse, false},
      {"rewritten, the time put back, to the nanosecond",
       "printf '\\013' | dd of=userdata/users.dat bs=1 seek=29 conv=notrunc status=none" + put_back,
       plain, false},
      {"renamed over", std::string(kPrepareOther) + " && mv other.dat userdata/users.dat", plain,
       false},
      {"renamed over with the same bytes", "cp -p userdata/users.dat n && mv n userdata/users.dat",
       plain, false},
      {"truncated", "truncate -s 65 userdata/users.dat" + put_back, plain, false},
      {"grown", "truncate -s 67 userdata/users.dat" + put_back, plain, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestSupport::GameDir game;
    game.WriteProfile(Profile());
    game.SetMode(TestSupport::kProfileFile, 0644);
    game.SetModificationTime(TestSupport::kProfileFile, kBeforeOpen);
    game.Enter();
    const std::string trigger = game.PathOf(c.metadata.tick_seconds != 0 ? "" : "round");
    SetMetadata(c.metadata, trigger);
    SimPc::PowerOn();
    SimPc::OtherProgramChange change{};
    std::snprintf(change.command, sizeof change.command, "%s", c.command.c_str());
    SimPc::PushOtherProgramChange(change);
    SimPc::PushExtended(kDown);
    SimPc::PushCharacter('\b');
    SimPc::PushCharacter('7');
    SimPc::PushCharacter(kEsc);
    const SimPc::RunEnd end = SimPc::RunInChild(&Editor::RunProgram);
    ClearMetadata();  // what the file keeps is read as it is
    ASSERT_TRUE(end.ended);
    ASSERT_TRUE(SimPc::Machine().other_changes[0].done);
    if (SimPc::Machine().other_changes[0].failed) {
      ADD_FAILURE() << "the other program failed: " << c.command;
      continue;
    }
    EXPECT_EQ(SimPc::Machine().exit_status, 0);
    EXPECT_EQ(ResultLine(), c.saves ? kSaved : kNotWritten);
    if (c.saves) {
      EXPECT_EQ(game.ReadProfile()[kEdited], 7);
      EXPECT_EQ(game.ModificationTime(TestSupport::kProfileFile), kBeforeOpen);
    } else {
      EXPECT_EQ(SimPc::Machine().service_calls[SimPc::kServiceWrite], 0U);
    }
  }
}

// The stamp is read back after it is set: where the file system answered success and kept
// the time of the write, the loss is kept for the line after the run; where it took, none.
TEST(ChangedFileTest, AStampThatDidNotTakeIsAStampLost) {
  struct StampCase {
    const char* fuse_times;
    uint16_t loss;
  };
  const StampCase cases[] = {{"0", 0}, {"1", 0}, {"all", ENOTSUP}};
  for (const StampCase& c : cases) {
    SCOPED_TRACE(c.fuse_times);
    TestSupport::GameDir game;
    game.WriteProfile(Profile());
    game.SetModificationTime(TestSupport::kProfileFile, kBeforeOpen);
    game.Enter();
    setenv("BMEDIT_SHARE_FUSE_TIMES", c.fuse_times, 1);
    const std::string path = "userdata\\users.dat";
    Platform::FileHandle handle{};
    ASSERT_EQ(PosixDos::FileOpenReadWrite(reinterpret_cast<const uint8_t*>(path.data()),
                                          static_cast<uint8_t>(path.size()), handle),
              0);
    Platform::FileStamp stamp{};
    ASSERT_EQ(PosixDos::FileGetStamp(handle, stamp), 0);
    const uint8_t byte = 7;
    uint16_t done = 0;
    ASSERT_EQ(PosixDos::FileWrite(handle, &byte, 1, done), 0);
    EXPECT_EQ(PosixDos::FileSetStamp(handle, stamp), c.loss);
    EXPECT_EQ(PosixDos::FileClose(handle), 0);
    ClearMetadata();
    char lost[PosixDos::kResolvedCapacity];
    EXPECT_EQ(PosixDos::TakeStampLoss(lost), c.loss);
    EXPECT_EQ(game.ModificationTime(TestSupport::kProfileFile) == kBeforeOpen, c.loss == 0);
  }
}

}  // namespace
