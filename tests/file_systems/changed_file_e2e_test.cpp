// The save on the file systems players keep games on, through the real build/bmedit in tmux:
// while the form is up another program does something to the save file; what changes no data
// saves with the file's date kept, and what changes the data is refused with the result line
// and the line after it that says why, the file left as that program left it.
//
// The file systems: the scratch directory's own, tmpfs, ext4 with 1-second stamps (128-byte
// inodes), overlayfs (the file copied up from the lower layer at the open), bindfs (a FUSE file
// system whose futimens without an access time does nothing), and a share's metadata as
// tests/platform/shared/posix_files/share_metadata.cpp presents it (preloaded: times shown to the
// nanosecond at first, whole seconds once the form is up, and FUSE's futimens). A mount that
// is not permitted here (no root, no loop device, no FUSE) skips with its reason.
#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/mount.h>
#include <unistd.h>
#include <algorithm>

#include <ostream>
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
using E2e::RunOptions;
using TestSupport::FileTime;

constexpr const char* kSaved = "SaveGame successfully updated, enjoy!";
constexpr const char* kNotWritten = "\"userdata\\users.dat\" can't be written to disk...";
constexpr FileTime kStamp{784042930, 123456789};
constexpr const char* kProfile = "userdata/users.dat";

enum class Kind { kScratch, kTmpfs, kExt4Coarse, kOverlay, kBindfs, kShareModel };

struct FileSystem {
  const char* name;
  Kind kind;
};

void PrintTo(const FileSystem& file_system, std::ostream* out) { *out << file_system.name; }

// What another program does, in the game directory, while the form is up.
struct Act {
  const char* name;
  std::string command;
  bool saves;
  bool needs_xattr;
};

// A file system mounted below a scratch directory for one test, with the game directory in
// it, unmounted and removed at the end.
class MountedGame {
 public:
  MountedGame(Kind kind, const std::vector<uint8_t>& profile) {
    scratch_ = TestSupport::MakeScratchDirectory();
    mount_ = scratch_ + "/mnt";
    const std::string source = scratch_ + "/source";  // the lower layer, bindfs's source
    Shell("mkdir -p " + Quoted(mount_) + " " + Quoted(source));
    std::string command;
    switch (kind) {
      case Kind::kScratch:
      case Kind::kShareModel:
        break;
      case Kind::kTmpfs:
        command = "mount -t tmpfs -o size=16m tmpfs " + Quoted(mount_);
        break;
      case Kind::kExt4Coarse:
        command = "truncate -s 16M " + Quoted(scratch_ + "/ext4.img") +
                  " && mkfs.ext4 -q -F -I 128 " + Quoted(scratch_ + "/ext4.img") +
                  " && mount -o loop " + Quoted(scratch_ + "/ext4.img") + " " + Quoted(mount_);
        break;
      case Kind::kOverlay:
        command = "mkdir -p " + Quoted(scratch_ + "/upper") + " " + Quoted(scratch_ + "/work") +
                  " && mount -t overlay overlay -o lowerdir=" + source + ",upperdir=" + scratch_ +
                  "/upper,workdir=" + scratch_ + "/work " + Quoted(mount_);
        break;
      case Kind::kBindfs:
        command = "bindfs " + Quoted(source) + " " + Quoted(mount_);
        break;
    }
    // The lower layer and bindfs's source hold the game before the mount; the others after.
    const bool first = kind == Kind::kOverlay || kind == Kind::kBindfs;
    if (first) WriteGame(source, profile);
    if (!command.empty()) {
      std::string output;
      if (!Shell(command, &output)) {
        skip_reason_ = "cannot mount here: " + output;
        return;
      }
      mounted_ = true;
    }
    if (!first) WriteGame(mount_, profile);
  }
  ~MountedGame() {
    if (mounted_ && umount(mount_.c_str()) != 0) umount2(mount_.c_str(), MNT_DETACH);
    if (!scratch_.empty()) Shell("rm -rf " + Quoted(scratch_));
  }
  MountedGame(const MountedGame&) = delete;
  MountedGame& operator=(const MountedGame&) = delete;

  const std::string& SkipReason() const { return skip_reason_; }
  const std::string& Path() const { return mount_; }
  std::string Profile() const { return mount_ + "/" + kProfile; }
  std::vector<uint8_t> Bytes() const {
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(TestSupport::ReadWholeFile(Profile(), bytes));
    return bytes;
  }
  FileTime Stamp() const {
    struct stat status;
    if (stat(Profile().c_str(), &status) != 0) return FileTime{-1, -1};
    return FileTime{status.st_mtim.tv_sec, status.st_mtim.tv_nsec};
  }
  // Whether the file system keeps user extended attributes.
  bool KeepsExtendedAttributes() const {
    return Shell("setfattr -n user.probe -v 1 " + Quoted(mount_ + "/userdata"));
  }

 private:
  static void WriteGame(const std::string& directory, const std::vector<uint8_t>& profile) {
    Shell("mkdir -p " + Quoted(directory + "/userdata"));
    const std::string path = directory + "/" + kProfile;
    EXPECT_EQ(TestSupport::WriteWholeFile(path, profile), "");
    const timespec times[2] = {{kStamp.seconds, kStamp.nanoseconds},
                               {kStamp.seconds, kStamp.nanoseconds}};
    EXPECT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    EXPECT_EQ(chmod(path.c_str(), 0644), 0);
  }

  std::string scratch_;
  std::string mount_;
  bool mounted_ = false;
  std::string skip_reason_;
};

size_t MissionOffset() {
  return static_cast<size_t>(Editor::kSettings[RecordLayout::kMission].offset);
}

std::vector<Act> Acts() {
  const std::string p = kProfile;
  const std::string mission = std::to_string(MissionOffset());
  // The profile with another Mission, as the game writes it, in other.dat with the save's times.
  const std::string other = "cp -p " + p +
                            " other.dat && printf '\\012' | dd of=other.dat bs=1 seek=" + mission +
                            " conv=notrunc status=none && touch -r " + p + " other.dat";
  const std::string keep = "touch -r " + p + " ref && ";
  const std::string put_back = " && touch -r ref " + p;
  return {
      {"chmod to the mode it has", "chmod 644 " + p, true, false},
      {"a hard link", "ln " + p + " userdata/x", true, false},
      {"an extended attribute", "setfattr -n user.indexed -v 1 " + p, true, true},
      {"the access time put back", "touch -a -d @700000000 " + p, true, false},
      {"touched", "touch -m -d @1700000000 " + p, true, false},
      {"rewritten at once with the same size", other + " && cat other.dat > " + p, false, false},
      {"cp -p", other + " && cp -p other.dat " + p, false, false},
      {"renamed over", other + " && mv other.dat " + p, false, false},
      {"truncated", keep + "truncate -s -1 " + p + put_back, false, false},
      {"grown", keep + "printf x >> " + p + put_back, false, false},
  };
}

class FileSystemTest : public ::testing::TestWithParam<FileSystem> {};

TEST_P(FileSystemTest, MetadataAloneSavesWithTheDateKeptAndAChangeOfTheDataIsRefused) {
  if (geteuid() != 0 && GetParam().kind != Kind::kScratch && GetParam().kind != Kind::kShareModel) {
    GTEST_SKIP() << "mounting needs root";
  }
  const std::vector<uint8_t> usual = RecordLayout::UsualProfile();
  for (const Act& act : Acts()) {
    SCOPED_TRACE(act.name);
    MountedGame game(GetParam().kind, usual);
    if (!game.SkipReason().empty()) GTEST_SKIP() << game.SkipReason();
    if (act.needs_xattr && !game.KeepsExtendedAttributes()) continue;  // not on this one
    const FileTime before = game.Stamp();
    RunOptions options;
    if (GetParam().kind == Kind::kShareModel) {
      options.prefix =
          std::string("LC_ALL=C.UTF-8 LD_PRELOAD=") + BMEDIT_SHARE_METADATA +
          " BMEDIT_SHARE_FUSE_TIMES=1 BMEDIT_SHARE_ROUND_AFTER=" + Quoted(game.Path() + "/round");
    }
    ProgramRun run(game.Path(), options);
    ASSERT_TRUE(run.WaitForText(11, 46, "Higher Limit = 19")) << run.Row(11);
    // The share shows whole seconds from now on.
    if (GetParam().kind == Kind::kShareModel) {
      ASSERT_TRUE(Shell("touch " + Quoted(game.Path() + "/round")));
    }
    std::string output;
    ASSERT_TRUE(Shell("cd " + Quoted(game.Path()) + " && " + act.command, &output)) << output;
    const std::vector<uint8_t> left = game.Bytes();
    const FileTime left_stamp = game.Stamp();
    run.tmux().SendKeys({"BSpace", "9", "Escape"});
    ASSERT_TRUE(run.WaitForEnd());
    EXPECT_EQ(run.ExitStatus(), 0);
    if (act.saves) {
      EXPECT_EQ(run.Row(1), kSaved);
      EXPECT_EQ(run.Row(2), "") << "no line after a save that kept the date";
      ASSERT_EQ(game.Bytes().size(), usual.size());
      EXPECT_EQ(game.Bytes()[MissionOffset()], 8) << "Mission 9, stored counting from 0";
      EXPECT_EQ(game.Stamp(), before);
    } else {
      EXPECT_EQ(run.Row(1), kNotWritten);
      // The line wraps where it must, maybe on a blank, which a row does not keep: compared
      // without blanks.
      const auto without_blanks = [](std::string text) {
        text.erase(std::remove(text.begin(), text.end(), ' '), text.end());
        return text;
      };
      const std::string why = without_blanks(run.Row(2) + run.Row(3) + run.Row(4));
      EXPECT_EQ(why.rfind(without_blanks("bmedit: another program changed "), 0), 0u) << why;
      EXPECT_NE(why.find(without_blanks(" while bmedit had it open, so nothing was written; start "
                                        "bmedit again to edit what the file holds now")),
                std::string::npos)
          << why;
      EXPECT_EQ(game.Bytes(), left);
      EXPECT_EQ(game.Stamp(), left_stamp);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(FileSystems, FileSystemTest,
                         ::testing::Values(FileSystem{"scratch", Kind::kScratch},
                                           FileSystem{"tmpfs", Kind::kTmpfs},
                                           FileSystem{"ext4_one_second_stamps", Kind::kExt4Coarse},
                                           FileSystem{"overlayfs", Kind::kOverlay},
                                           FileSystem{"bindfs", Kind::kBindfs},
                                           FileSystem{"share_model", Kind::kShareModel}),
                         [](const ::testing::TestParamInfo<FileSystem>& param) {
                           return std::string(param.param.name);
                         });

}  // namespace
