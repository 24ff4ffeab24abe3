/*
 * Gives tests a scratch directory on the real file system, with helpers to fill it, inspect it and
 * enter it. WriteWholeFile, MakeDirectoryAt and SetModificationTimeOf return an error text, empty
 * on success; the GameDir methods built on them take paths relative to the scratch directory and
 * turn that text into a non-fatal test failure, so the test runs on. Enter changes the working
 * directory of the whole process, and the destructor undoes that before it deletes the tree.
 */
#include "tests/support/game_dir.h"

#include <errno.h>
#include <fcntl.h>
#include <ftw.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace TestSupport {
namespace {

std::string Reason() { return strerror(errno); }

// Returns 0 even when the removal failed, because any other value would stop nftw and leave the
// remaining entries behind.
int RemoveEntry(const char* path, const struct stat*, int, struct FTW*) {
  if (remove(path) != 0) ADD_FAILURE() << "remove " << path << ": " << Reason();
  return 0;
}

}  // namespace

std::string MakeScratchDirectory() {
  const char* temporary = getenv("TMPDIR");
  std::string pattern =
      std::string(temporary != nullptr && *temporary ? temporary : "/tmp") + "/bmedit-game-XXXXXX";
  // mkdtemp overwrites the six X's in place, so it needs the string's own writable buffer;
  // afterwards pattern holds the created name.
  if (mkdtemp(pattern.data()) == nullptr) {
    ADD_FAILURE() << "mkdtemp " << pattern << ": " << Reason();
    return "";
  }
  // The absolute path without symbolic links, so that tests can compare it with getcwd.
  char* real = realpath(pattern.c_str(), nullptr);
  std::string path = real != nullptr ? real : pattern;
  free(real);
  return path;
}

void RemoveDirectoryTree(const std::string& directory) {
  // FTW_DEPTH visits a directory's contents first, since remove only takes an empty directory.
  // FTW_PHYS does not follow symbolic links, so a link is removed and its target stays untouched.
  if (!directory.empty()) nftw(directory.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
}

std::string WriteWholeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  FILE* file = fopen(path.c_str(), "wb");
  if (file == nullptr) return "fopen " + path + ": " + Reason();
  std::string error;
  if (!bytes.empty() && fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size()) {
    error = "fwrite " + path + ": " + Reason();
  }
  // Buffered bytes may reach the disk only here, so a write error can first show in fclose. An
  // earlier fwrite error is kept, being the first cause.
  if (fclose(file) != 0 && error.empty()) error = "fclose " + path + ": " + Reason();
  return error;
}

std::string MakeDirectoryAt(const std::string& path) {
  return mkdir(path.c_str(), 0755) == 0 ? "" : "mkdir " + path + ": " + Reason();
}

std::string SetModificationTimeOf(const std::string& path, FileTime time) {
  timespec times[2];
  times[0].tv_sec = 0;
  // UTIME_OMIT leaves the access time as it is; only the modification time changes.
  times[0].tv_nsec = UTIME_OMIT;
  times[1].tv_sec = static_cast<time_t>(time.seconds);
  times[1].tv_nsec = static_cast<long>(time.nanoseconds);
  if (utimensat(AT_FDCWD, path.c_str(), times, 0) != 0)
    return "utimensat " + path + ": " + Reason();
  return "";
}

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes) {
  struct stat status;
  // The type is checked before opening because fopen on a FIFO would wait for a writer. On this
  // early return bytes keeps its old contents.
  if (stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return false;
  FILE* file = fopen(path.c_str(), "rb");
  if (file == nullptr) return false;
  bytes.clear();
  uint8_t block[4096];
  size_t got;
  while ((got = fread(block, 1, sizeof block, file)) > 0)
    bytes.insert(bytes.end(), block, block + got);
  const bool read_all = ferror(file) == 0;
  fclose(file);
  return read_all;
}

FileTime ModificationTimeOf(const std::string& path) {
  struct stat status;
  // No real file time has negative nanoseconds, so this value cannot be mistaken for one.
  if (stat(path.c_str(), &status) != 0) return FileTime{-1, -1};
#if defined(__APPLE__)
  const timespec time = status.st_mtimespec;
#else
  const timespec time = status.st_mtim;
#endif
  return FileTime{static_cast<int64_t>(time.tv_sec), static_cast<int64_t>(time.tv_nsec)};
}

GameDir::GameDir() : path_(MakeScratchDirectory()) {}

GameDir::~GameDir() {
  // Must come first, or the process could be left standing in a deleted directory.
  Leave();
  RemoveDirectoryTree(path_);
}

std::string GameDir::PathOf(const std::string& relative) const {
  return relative.empty() ? path_ : path_ + "/" + relative;
}

void GameDir::WriteProfile(const std::vector<uint8_t>& bytes) {
  struct stat status;
  if (stat(PathOf(kUserdataDirectory).c_str(), &status) != 0) MakeDirectory(kUserdataDirectory);
  WriteFile(kProfileFile, bytes);
}

std::vector<uint8_t> GameDir::ReadProfile() const { return ReadFile(kProfileFile); }

void GameDir::WriteFile(const std::string& relative, const std::vector<uint8_t>& bytes) {
  const std::string error = WriteWholeFile(PathOf(relative), bytes);
  if (!error.empty()) ADD_FAILURE() << error;
}

std::vector<uint8_t> GameDir::ReadFile(const std::string& relative) const {
  std::vector<uint8_t> bytes;
  if (!ReadWholeFile(PathOf(relative), bytes)) {
    ADD_FAILURE() << "read " << PathOf(relative) << ": " << Reason();
  }
  return bytes;
}

void GameDir::MakeDirectory(const std::string& relative) {
  const std::string error = MakeDirectoryAt(PathOf(relative));
  if (!error.empty()) ADD_FAILURE() << error;
}

void GameDir::MakeFifo(const std::string& relative) {
  const std::string path = PathOf(relative);
  if (mkfifo(path.c_str(), 0644) != 0) ADD_FAILURE() << "mkfifo " << path << ": " << Reason();
}

// The target is stored as given: a relative one is resolved from the link's own directory, not
// from the scratch directory.
void GameDir::MakeSymlink(const std::string& target, const std::string& relative) {
  const std::string path = PathOf(relative);
  if (symlink(target.c_str(), path.c_str()) != 0) {
    ADD_FAILURE() << "symlink " << path << ": " << Reason();
  }
}

void GameDir::SetMode(const std::string& relative, mode_t mode) {
  const std::string path = PathOf(relative);
  if (chmod(path.c_str(), mode) != 0) ADD_FAILURE() << "chmod " << path << ": " << Reason();
}

FileTime GameDir::ModificationTime(const std::string& relative) const {
  return ModificationTimeOf(PathOf(relative));
}

void GameDir::SetModificationTime(const std::string& relative, FileTime time) {
  const std::string error = SetModificationTimeOf(PathOf(relative), time);
  if (!error.empty()) ADD_FAILURE() << error;
}

void GameDir::Enter(const std::string& relative) {
  // Only the first Enter records the starting directory, so after several Enter calls a single
  // Leave still returns to where the test began.
  if (outside_ < 0) outside_ = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (outside_ < 0) ADD_FAILURE() << "open .: " << Reason();
  const std::string path = PathOf(relative);
  if (chdir(path.c_str()) != 0) ADD_FAILURE() << "chdir " << path << ": " << Reason();
}

void GameDir::Leave() {
  // Without a preceding Enter there is nothing to undo, which lets the destructor call this
  // unconditionally.
  if (outside_ < 0) return;
  if (fchdir(outside_) != 0) ADD_FAILURE() << "fchdir back: " << Reason();
  close(outside_);
  outside_ = -1;
}

ShortText ToShortText(const std::string& text) {
  if (text.size() > 255) ADD_FAILURE() << "a ShortText holds at most 255 characters";
  ShortText out{};
  // The length is a single byte: a text of 300 characters fails the test and is cut to its first
  // 255.
  out.length = static_cast<uint8_t>(text.size() > 255 ? 255 : text.size());
  memcpy(out.chars, text.data(), out.length);
  return out;
}

std::vector<uint8_t> CountingBytes(size_t count) {
  std::vector<uint8_t> bytes(count);
  // The values wrap after 255: index 256 holds 0 and index 300 holds 44.
  for (size_t i = 0; i < count; ++i) bytes[i] = static_cast<uint8_t>(i);
  return bytes;
}

DirectoryIdentity CurrentDirectory() {
  struct stat status;
  if (stat(".", &status) != 0) {
    ADD_FAILURE() << "stat .: " << Reason();
    return DirectoryIdentity{};
  }
  // Device and inode together identify a directory whatever path led to it.
  return DirectoryIdentity{status.st_dev, status.st_ino};
}

}  // namespace TestSupport
