// The backup through the real build/bmedit: a save keeps the file as it was beside it, and
// one whose backup the file system refuses writes nothing and says why (a full tmpfs, a
// folder mounted read-only with the file mounted writable over it); --restore puts the
// backup back, a second one undoes the first, and without a backup it says so. The mounts
// need root; one that is not permitted skips with its reason.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "editor/settings_table.h"
#include "tests/file_systems/shell.h"
#include "tests/support/game_dir.h"
#include "tests/support/record_layout.h"
#include "tests/terminal/terminal_run.h"

namespace {

using FileSystems::Quoted;
using FileSystems::Shell;

using E2e::ProgramRun;
using TestSupport::FileTime;

constexpr FileTime kStamp{784042930, 123456789};
constexpr const char* kProfile = "userdata/users.dat";
constexpr const char* kBackup = "userdata/USERS.DAT.BAK";

std::string WithoutBlanks(std::string text) {
  text.erase(std::remove(text.begin(), text.end(), ' '), text.end());
  return text;
}

std::vector<uint8_t> Read(const std::string& path) {
  std::vector<uint8_t> bytes;
  TestSupport::ReadWholeFile(path, bytes);
  return bytes;
}

FileTime Stamp(const std::string& path) { return TestSupport::ModificationTimeOf(path); }

bool Exists(const std::string& path) {
  struct stat status;
  return stat(path.c_str(), &status) == 0;
}

// The usual profile at `directory`/userdata/users.dat with kStamp.
void WriteGame(const std::string& directory) {
  ASSERT_TRUE(Shell("mkdir -p " + Quoted(directory + "/userdata")));
  const std::string path = directory + "/" + kProfile;
  ASSERT_EQ(TestSupport::WriteWholeFile(path, RecordLayout::UsualProfile()), "");
  ASSERT_EQ(TestSupport::SetModificationTimeOf(path, kStamp), "");
}

// Edits Mission to `digit` and saves; the rows of the pane after the end, joined.
std::string SaveMission(const std::string& directory, const char* digit) {
  ProgramRun run(directory);
  EXPECT_TRUE(run.WaitForText(11, 46, "Higher Limit = 19")) << run.Row(11);
  run.tmux().SendKeys({"BSpace", digit, "Escape"});
  EXPECT_TRUE(run.WaitForEnd());
  EXPECT_EQ(run.ExitStatus(), 0);
  return run.Row(1) + "\n" + run.Row(2) + run.Row(3) + run.Row(4);
}

struct Outcome {
  int status = -1;
  std::string out;
  std::string error;
};

std::string Slurp(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// bmedit `options` `directory`, without a terminal.
Outcome Command(const std::string& options, const std::string& directory,
                const std::string& scratch) {
  const std::string out = scratch + "/out.txt";
  const std::string error = scratch + "/error.txt";
  const std::string command = std::string(E2e::ProgramPath()) + " " + options + " " +
                              Quoted(directory) + " < /dev/null > " + Quoted(out) + " 2> " +
                              Quoted(error);
  Outcome outcome;
  const int status = system(command.c_str());
  outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  outcome.out = Slurp(out);
  outcome.error = Slurp(error);
  return outcome;
}

// bmedit --restore `directory`.
Outcome Restore(const std::string& directory, const std::string& scratch) {
  return Command("--restore", directory, scratch);
}

class BackupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    scratch_ = TestSupport::MakeScratchDirectory();
    game_ = scratch_ + "/game";
    WriteGame(game_);
  }
  void TearDown() override {
    for (auto mount = mounts_.rbegin(); mount != mounts_.rend(); ++mount) {
      if (umount(mount->c_str()) != 0) umount2(mount->c_str(), MNT_DETACH);
    }
    Shell("chmod -R u+w " + Quoted(scratch_) + "; rm -rf " + Quoted(scratch_));
  }
  // Runs a mount command for `target`; false, with the reason, when it is not permitted.
  bool Mount(const std::string& command, const std::string& target, std::string& why) {
    if (geteuid() != 0) {
      why = "mounting needs root";
      return false;
    }
    std::string output;
    if (!Shell(command, &output)) {
      why = "cannot mount here: " + output;
      return false;
    }
    mounts_.push_back(target);
    return true;
  }
  std::string Path(const char* relative) const { return game_ + "/" + relative; }

  std::string scratch_;
  std::string game_;
  std::vector<std::string> mounts_;
};

TEST_F(BackupTest, TwoSavesAndTwoRestoresGoBackAndForth) {
  const std::vector<uint8_t> before = Read(Path(kProfile));
  EXPECT_EQ(SaveMission(game_, "9").substr(0, 37), "SaveGame successfully updated, enjoy!");
  EXPECT_EQ(Read(Path(kBackup)), before);
  EXPECT_EQ(Stamp(Path(kBackup)), kStamp);
  const std::vector<uint8_t> first = Read(Path(kProfile));
  EXPECT_EQ(SaveMission(game_, "7").substr(0, 37), "SaveGame successfully updated, enjoy!");
  const std::vector<uint8_t> second = Read(Path(kProfile));
  EXPECT_EQ(Read(Path(kBackup)), first) << "the first run's result";

  const Outcome restored = Restore(game_, scratch_);
  EXPECT_EQ(restored.status, 0) << restored.error;
  EXPECT_EQ(restored.error, "");
  EXPECT_EQ(restored.out,
            "bmedit: put back " + Path(kBackup) + " in place of " + Path(kProfile) +
                ", which is now the backup: bmedit --restore again goes back to it\n");
  EXPECT_EQ(Read(Path(kProfile)), first);
  EXPECT_EQ(Read(Path(kBackup)), second);
  EXPECT_EQ(Stamp(Path(kProfile)), kStamp);
  EXPECT_EQ(Restore(game_, scratch_).status, 0);
  EXPECT_EQ(Read(Path(kProfile)), second) << "a second restore undoes the first";
  EXPECT_EQ(Read(Path(kBackup)), first);
  EXPECT_FALSE(Exists(Path("userdata/USERS.DAT.BAK.part")));
}

TEST_F(BackupTest, ARestoreWithoutABackupOrWithTheFileInUseChangesNothing) {
  const std::vector<uint8_t> before = Read(Path(kProfile));
  const Outcome missing = Restore(game_, scratch_);
  EXPECT_EQ(missing.status, 2);
  EXPECT_EQ(missing.out, "");
  EXPECT_EQ(missing.error, "bmedit: no backup to put back: " + Path(kBackup) +
                               " does not exist; bmedit keeps one there when it first saves\n");

  const Outcome no_save = Restore(scratch_, scratch_);
  EXPECT_EQ(no_save.status, 3);
  EXPECT_EQ(no_save.error.rfind("bmedit: looked for userdata/users.dat in " + scratch_, 0), 0u)
      << no_save.error;

  ASSERT_EQ(TestSupport::WriteWholeFile(Path(kBackup), {1, 2, 3}), "");
  const int held = open(Path(kProfile).c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_EQ(flock(held, LOCK_EX | LOCK_NB), 0);
  const Outcome in_use = Restore(game_, scratch_);
  close(held);
  EXPECT_EQ(in_use.status, 4);
  EXPECT_NE(in_use.error.find("bmedit: another program holds " + Path(kProfile) + " open"),
            std::string::npos)
      << in_use.error;
  EXPECT_EQ(Read(Path(kProfile)), before);
  EXPECT_EQ(Stamp(Path(kProfile)), kStamp);
  EXPECT_EQ(Read(Path(kBackup)), (std::vector<uint8_t>{1, 2, 3}));
}

// What the file system refuses to the backup: the save writes nothing, keeps the file's
// stamp, and the line after the closing lines says why.
void ExpectNothingWritten(const std::string& game, const std::string& rows, const char* words) {
  const std::string profile = game + "/" + kProfile;
  EXPECT_EQ(rows.substr(0, rows.find('\n')), "\"userdata\\users.dat\" can't be written to disk...");
  const std::string why = WithoutBlanks(rows.substr(rows.find('\n') + 1));
  EXPECT_EQ(why.rfind(WithoutBlanks("bmedit: nothing was written to " + profile +
                                    ": its backup, userdata/USERS.DAT.BAK, could not be made (" +
                                    words + ")"),
                      0),
            0u)
      << why;
  EXPECT_EQ(Read(profile), RecordLayout::UsualProfile());
  EXPECT_EQ(Stamp(profile), kStamp);
  EXPECT_FALSE(Exists(game + "/" + kBackup));
  EXPECT_FALSE(Exists(game + "/userdata/USERS.DAT.BAK.part"));
}

TEST_F(BackupTest, AFullDiskKeepsNoBackupAndWritesNothing) {
  const std::string disk = scratch_ + "/disk";
  ASSERT_TRUE(Shell("mkdir -p " + Quoted(disk)));
  std::string why;
  if (!Mount("mount -t tmpfs -o size=64k tmpfs " + Quoted(disk), disk, why)) GTEST_SKIP() << why;
  WriteGame(disk);
  // Filled to its last block: the save's own bytes still fit where they are.
  Shell("dd if=/dev/zero of=" + Quoted(disk + "/fill") + " bs=1k status=none");
  ExpectNothingWritten(disk, SaveMission(disk, "9"), "No space left on device");
  // --set saves as the form does, and is refused alike, with its status.
  const Outcome set = Command("--set nukes=9", disk, scratch_);
  EXPECT_EQ(set.status, 5);
  EXPECT_EQ(set.out, "");
  ExpectNothingWritten(disk, set.error, "No space left on device");
}

TEST_F(BackupTest, AFolderThatCannotBeWrittenKeepsNoBackupAndWritesNothing) {
  // The folder read-only, the file in it writable: a bind mount of each.
  const std::string folder = game_ + "/userdata";
  const std::string file = scratch_ + "/users.dat";
  ASSERT_TRUE(Shell("cp -p " + Quoted(Path(kProfile)) + " " + Quoted(file)));
  std::string why;
  if (!Mount("mount --bind " + Quoted(folder) + " " + Quoted(folder) +
                 " && mount -o remount,bind,ro " + Quoted(folder),
             folder, why) ||
      !Mount("mount --bind " + Quoted(file) + " " + Quoted(Path(kProfile)), Path(kProfile), why)) {
    GTEST_SKIP() << why;
  }
  ExpectNothingWritten(game_, SaveMission(game_, "9"), "Read-only file system");
}

}  // namespace
