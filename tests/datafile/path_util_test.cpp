/*
 * Checks how a DOS path is split into directory and name, and how LocateFile decides whether such
 * a path leads to a regular file. The splitting tests need only strings. The search tests build a
 * directory tree with files, links, a FIFO and names in mixed case, enter it and ask for paths
 * relative to it. LocateFile changes into the directory part, looks up the name and changes back,
 * so the tests also compare the current directory before and after, and make either change fail.
 */
#include "datafile/path_util.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <string>

#include "platform/sim/sim_pc.h"
#include "tests/support/game_dir.h"

namespace {

using TestSupport::CurrentDirectory;
using TestSupport::GameDir;
using TestSupport::ToShortText;

// The text is taken by its length and not up to a zero character, so a zero inside it would show.
std::string FromText(const ShortText& text) {
  return std::string(reinterpret_cast<const char*>(text.chars), text.length);
}

TEST(SplitPathTest, SplitsAtTheLastBackslashAndDropsExactlyOneFromTheDirectory) {
  struct Case {
    std::string path, directory, name;
  };
  // In the path a, two backslashes, b.dat the split falls at the second backslash, so the first
  // stays in the directory. For a file in the root the single backslash is kept, as dropping it
  // would leave no directory. The longest case has 200 + 1 + 54 = 255 characters, the most an
  // 8-bit length can hold.
  const Case cases[] = {
      {"userdata\\users.dat", "userdata", "users.dat"},
      {"\\users.dat", "\\", "users.dat"},
      {"a\\b\\c.dat", "a\\b", "c.dat"},
      {"userdata\\", "userdata", ""},
      {"a\\\\b.dat", "a\\", "b.dat"},
      {"\\", "\\", ""},
      {"a/b\\c/d", "a/b", "c/d"},  // the forward slash is an ordinary character
      {std::string(200, 'd') + "\\" + std::string(54, 'n'), std::string(200, 'd'),
       std::string(54, 'n')},
  };
  for (const Case& c : cases) {
    // Both outputs start with other text, so one that was never written would fail the comparison,
    // even where the expected name is empty.
    ShortText directory = ToShortText("unchanged");
    ShortText name = ToShortText("unchanged");
    PathUtil::SplitPath(ToShortText(c.path), directory, name);
    EXPECT_EQ(FromText(directory), c.directory) << c.path;
    EXPECT_EQ(FromText(name), c.name) << c.path;
  }
}

TEST(SplitPathTest, WithoutABackslashTheNameIsThePathAndTheDirectoryIsLeftAsItWas) {
  for (const std::string path : {"users.dat", ""}) {
    ShortText directory = ToShortText("kept");
    ShortText name = ToShortText("unchanged");
    PathUtil::SplitPath(ToShortText(path), directory, name);
    EXPECT_EQ(FromText(directory), "kept");
    EXPECT_EQ(FromText(name), path);
  }
}

// A game directory holding every kind of entry a profile path can run into.
class LocateFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SimPc::PowerOn();
    dir_.WriteProfile({1, 2, 3});
    dir_.MakeDirectory("userdata/sub");
    dir_.WriteFile("plainfile", {0});
    dir_.MakeDirectory("pipes");
    dir_.MakeFifo("pipes/users.dat");
    dir_.MakeDirectory("links");
    // A relative link target counts from the directory that holds the link, so it has to climb out
    // of links first.
    dir_.MakeSymlink("../userdata/users.dat", "links/good");
    dir_.MakeSymlink("../userdata/nothing", "links/dangling");
    dir_.MakeSymlink("../userdata", "links/todir");
    dir_.MakeSymlink("/dev/null", "links/null");
    dir_.MakeDirectory("locked");
    dir_.WriteFile("locked/users.dat", {0});
    // The mode is changed after the file is written, since a read-only file may refuse the
    // writing.
    dir_.SetMode("locked/users.dat", 0444);
    dir_.MakeDirectory("Mixed");
    dir_.WriteFile("Mixed/Users.DAT", {0});
    // Three spellings of one name: the exact one wins, else the first in byte order.
    dir_.MakeDirectory("cases");
    // Capitals come before small letters in byte order, so the directory NAME.DAT is met before
    // Name.dat and name.dat. A search in another spelling therefore ends at a directory and finds
    // no file.
    dir_.MakeDirectory("cases/NAME.DAT");
    dir_.WriteFile("cases/Name.dat", {0});
    dir_.WriteFile("cases/name.dat", {0});
    dir_.MakeDirectory("a");
    dir_.WriteFile("a/b.dat", {0});
    dir_.Enter();
  }
  GameDir dir_;
};

TEST_F(LocateFileTest, FindsOnlyRegularFilesAndComesBackToTheCurrentDirectory) {
  struct Case {
    std::string path;
    uint8_t found;
  };
  const Case cases[] = {
      {"userdata\\users.dat", 1},
      {"USERDATA\\USERS.DAT", 1},
      {"UserData\\uSERS.dAT", 1},
      {"mixed\\users.dat", 1},
      {"nothere\\users.dat", 0},     // no such directory
      {"plainfile\\users.dat", 0},   // the directory is a file
      {"userdata\\missing.dat", 0},  // no such file
      {"userdata\\sub", 0},          // the name is a directory
      {"userdata\\", 0},             // an empty name
      {"pipes\\users.dat", 0},       // a FIFO: neither file nor directory, and never opened
      {"links\\null", 0},            // a device
      {"links\\good", 1},            // a symbolic link to a file
      {"links\\dangling", 0},
      {"links\\todir", 0},
      {"locked\\users.dat", 1},  // read-only is found; the open refuses it
      {"cases\\name.dat", 1},    // the exact spelling, a file
      {"cases\\NAME.DAT", 0},    // the exact spelling, a directory
      {"cases\\nAmE.dAt", 0},    // no exact spelling: NAME.DAT comes first in byte order
      {"a\\\\b.dat", 1},
      {"plainfile", 1},                // no backslash: searched in the current directory
      {"C:\\userdata\\users.dat", 0},  // no drive letters: C: cannot be selected
      {"C:users.dat", 0},
  };
  const TestSupport::DirectoryIdentity before = CurrentDirectory();
  for (const Case& c : cases) {
    EXPECT_EQ(PathUtil::LocateFile(ToShortText(c.path)), c.found) << c.path;
    // This is checked for hits and misses alike, because a search that stayed in the other
    // directory would make the following relative paths fail.
    EXPECT_EQ(CurrentDirectory(), before) << c.path;
  }
}

TEST_F(LocateFileTest, ASocketIsNoFile) {
  const std::string path = dir_.PathOf("userdata/socket");
  const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(listener, 0);
  // The structure starts out zeroed, and the copy below adds no terminator. The strict size check
  // leaves at least one zero byte after the path.
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  ASSERT_LT(path.size(), sizeof address.sun_path);
  path.copy(address.sun_path, path.size());
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  EXPECT_EQ(PathUtil::LocateFile(ToShortText("userdata\\socket")), 0);
  close(listener);
}

TEST_F(LocateFileTest, ANameWithANulByteIsNotCutShort) {
  ShortText path = ToShortText("userdata\\users.dat?x");
  // The directory and its backslash fill places 0 to 8 and users.dat fills 9 to 17, so the zero
  // lands right after the name. Code that stopped at a zero would see the existing file and answer
  // 1.
  path.chars[18] = 0;
  EXPECT_EQ(PathUtil::LocateFile(path), 0);
}

TEST_F(LocateFileTest, AnAbsolutePathStartsAtTheRoot) {
  std::string path;
  // The host path is turned into DOS form, so its leading slash becomes the backslash that marks
  // the root.
  for (char ch : dir_.PathOf("userdata/users.dat")) path += ch == '/' ? '\\' : ch;
  ASSERT_LE(path.size(), 255u);
  EXPECT_EQ(PathUtil::LocateFile(ToShortText(path)), 1);
  std::string missing;
  for (char ch : dir_.PathOf("userdata/missing")) missing += ch == '/' ? '\\' : ch;
  EXPECT_EQ(PathUtil::LocateFile(ToShortText(missing)), 0);
}

TEST(LocateFileLongPathTest, WorksBelowACurrentDirectoryLongerThan255Characters) {
  SimPc::PowerOn();
  GameDir dir;
  std::string deep;
  for (int level = 0; level < 6; ++level) {
    // Six names of 60 characters and five slashes make 365 characters, so the way back can't be
    // kept in a text of at most 255.
    deep += (level == 0 ? "" : "/") + std::string(60, static_cast<char>('a' + level));
    dir.MakeDirectory(deep);
  }
  dir.MakeDirectory(deep + "/userdata");
  dir.WriteFile(deep + "/userdata/users.dat", {0});
  dir.Enter(deep);
  char where[4096];
  ASSERT_NE(getcwd(where, sizeof where), nullptr);
  ASSERT_GT(std::string(where).size(), 255u);
  EXPECT_EQ(PathUtil::LocateFile(ToShortText("userdata\\users.dat")), 1);
  char after[4096];
  ASSERT_NE(getcwd(after, sizeof after), nullptr);
  EXPECT_STREQ(after, where);
  EXPECT_EQ(PathUtil::LocateFile(ToShortText("userdata\\missing.dat")), 0);
  ASSERT_NE(getcwd(after, sizeof after), nullptr);
  EXPECT_STREQ(after, where);
}

TEST_F(LocateFileTest, ADirectoryThatCannotBeEnteredIsNotChangedBackFrom) {
  SimPc::InjectFileFault(SimPc::kServiceChangeDirectory, 0, 3);
  EXPECT_EQ(PathUtil::LocateFile(ToShortText("userdata\\users.dat")), 0);
  // The directory was never entered, so the search must stop before it looks up the name, and
  // there is nothing to return from.
  EXPECT_EQ(SimPc::Machine().service_calls[SimPc::kServiceGetAttributes], 0u);
  EXPECT_EQ(SimPc::Machine().service_calls[SimPc::kServiceReturnToDirectory], 0u);
}

TEST_F(LocateFileTest, FailingToReturnToTheDirectoryIsFatal) {
  // The return comes after both a hit and a miss, so its failure has to stop the program in both
  // cases.
  for (const char* path : {"userdata\\users.dat", "userdata\\missing.dat"}) {
    SimPc::PowerOn();
    SimPc::InjectFileFault(SimPc::kServiceReturnToDirectory, 0, 5);
    // A static variable can be used in the lambda without a capture.
    static ShortText g_path;
    g_path = ToShortText(path);
    const SimPc::RunEnd end = SimPc::RunInChild([] { PathUtil::LocateFile(g_path); });
    ASSERT_TRUE(end.ended) << path;
    EXPECT_EQ(SimPc::Machine().exit_status, 5);
    EXPECT_STREQ(SimPc::Machine().stdout_text, "Runtime error 005 at 0006:0011.\r\n");
  }
}

}  // namespace
