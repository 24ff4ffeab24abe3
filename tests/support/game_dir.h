// Game directories for tests that need real files: a scratch directory created empty below the
// system's temporary directory, filled with a profile file or anything else a test needs,
// entered as the current directory, and removed with everything in it at the end.
//
// GameDir is one such directory for one test; every method reports its own failure to
// GoogleTest (ADD_FAILURE) with the system's reason, so a test can go straight on to its checks.
// The file helpers below it serve suites that prepare directories by path (the case runners);
// they answer "" on success and otherwise what failed and why.
#pragma once

#include <stdint.h>
#include <sys/types.h>

#include <string>
#include <vector>

#include "common/short_text.h"

namespace TestSupport {

// Where the program looks for the profile file, as POSIX paths below the game directory.
constexpr const char* kUserdataDirectory = "userdata";
constexpr const char* kProfileFile = "userdata/users.dat";

// A file's last-change time to the nanosecond, as seconds and nanoseconds since 1970.
struct FileTime {
  int64_t seconds;
  int64_t nanoseconds;
  bool operator==(const FileTime&) const = default;
};

// The identity of a directory: it survives paths of any length and renames.
struct DirectoryIdentity {
  dev_t device;
  ino_t inode;
  bool operator==(const DirectoryIdentity&) const = default;
};

class GameDir {
 public:
  GameDir();   // creates the empty directory
  ~GameDir();  // goes back out if entered, then removes the tree
  GameDir(const GameDir&) = delete;
  GameDir& operator=(const GameDir&) = delete;

  // The absolute path of the game directory, and of `relative` inside it.
  const std::string& Path() const { return path_; }
  std::string PathOf(const std::string& relative) const;

  // userdata/users.dat with exactly `bytes` (userdata is created when missing).
  void WriteProfile(const std::vector<uint8_t>& bytes);
  std::vector<uint8_t> ReadProfile() const;

  // Files and directories anywhere below the game directory; parents must exist.
  void WriteFile(const std::string& relative, const std::vector<uint8_t>& bytes);
  std::vector<uint8_t> ReadFile(const std::string& relative) const;
  void MakeDirectory(const std::string& relative);
  void MakeFifo(const std::string& relative);
  void MakeSymlink(const std::string& target, const std::string& relative);
  // Sets the permission bits of `relative` (0444: read-only for everyone).
  void SetMode(const std::string& relative, mode_t mode);

  // The last-change time of `relative`, following symbolic links; {-1, -1} when unreadable.
  FileTime ModificationTime(const std::string& relative) const;
  void SetModificationTime(const std::string& relative, FileTime time);

  // Makes the game directory (or `relative` inside it) current; Leave, or the destructor,
  // returns to the directory that was current before, however long its path.
  void Enter(const std::string& relative = "");
  void Leave();

 private:
  std::string path_;
  int outside_ = -1;  // the directory that was current before Enter, while entered
};

// A fresh empty directory below the system's temporary directory, as an absolute path without
// symbolic links; empty (and a test failure) when none can be made.
std::string MakeScratchDirectory();
// Removes `directory` and everything in it; what cannot be removed is a test failure.
void RemoveDirectoryTree(const std::string& directory);

std::string WriteWholeFile(const std::string& path, const std::vector<uint8_t>& bytes);
std::string MakeDirectoryAt(const std::string& path);
std::string SetModificationTimeOf(const std::string& path, FileTime time);
// The bytes of the regular file at `path`; false when it is not a readable regular file.
bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes);
// The last-change time of `path`, following symbolic links; {-1, -1} when unreadable.
FileTime ModificationTimeOf(const std::string& path);

// A ShortText holding `text` (at most 255 bytes; more is a test failure and is cut off).
ShortText ToShortText(const std::string& text);
// Bytes 0, 1, 2, ... as many as asked, each the low byte of its offset.
std::vector<uint8_t> CountingBytes(size_t count);
// The current directory's identity.
DirectoryIdentity CurrentDirectory();

}  // namespace TestSupport
