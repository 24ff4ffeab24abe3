// The DOS file and directory services on the Win32 file API, in a directory of the test's own.
#include <gtest/gtest.h>

#include <string>

#include "platform/platform.h"
#include "platform/windows/win32.h"

namespace {

using Platform::FileHandle;
using Platform::FileStamp;

// Returns the bytes as given, so the caller spells letters beyond ASCII as code page 437 codes,
// such as \x8e for Ä.
std::string Dos(const std::string& text) { return text; }
// The pointer leads into `text` itself. A temporary built from a literal lives until the end of
// the full expression, which covers the call it is passed to.
const uint8_t* Bytes(const std::string& text) {
  return reinterpret_cast<const uint8_t*>(text.data());
}
// The name functions take a counted length in one byte, so a name here may have at most 255
// characters.
uint8_t Length(const std::string& text) { return static_cast<uint8_t>(text.size()); }

void WriteWholeFile(const std::wstring& name, const std::string& bytes) {
  HANDLE file = CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(file);
}

// Gives the time as one count of 100 ns steps, or 0 if the file cannot be queried, which matches
// no stamp used below.
uint64_t LastWriteTime(const std::wstring& name) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExW(name.c_str(), GetFileExInfoStandard, &data)) return 0;
  // The high half is widened before the shift, since shifting a 32-bit value by 32 is undefined.
  return static_cast<uint64_t>(data.ftLastWriteTime.dwHighDateTime) << 32 |
         data.ftLastWriteTime.dwLowDateTime;
}

void SetLastWriteTime(const std::wstring& name, uint64_t time) {
  HANDLE file = CreateFileW(name.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  // FILETIME holds its low half first, so the cast cuts off the upper 32 bits and the shift
  // supplies them.
  FILETIME written{static_cast<DWORD>(time), static_cast<DWORD>(time >> 32)};
  ASSERT_TRUE(SetFileTime(file, nullptr, nullptr, &written));
  CloseHandle(file);
}

// Removes `path` with everything below it, read-only files included.
void RemoveTree(const std::wstring& path) {
  WIN32_FIND_DATAW entry;
  HANDLE search = FindFirstFileW((path + L"\\*").c_str(), &entry);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      const std::wstring name = entry.cFileName;
      // Following these two entries would recurse into the same directory without end or climb
      // into its parent.
      if (name == L"." || name == L"..") continue;
      const std::wstring below = path + L"\\" + name;
      // DeleteFileW refuses a read-only file, so the attribute goes first. `entry` still holds the
      // attributes found by the search, so the directory test below is unaffected.
      SetFileAttributesW(below.c_str(), FILE_ATTRIBUTE_NORMAL);
      if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        RemoveTree(below);
      } else {
        DeleteFileW(below.c_str());
      }
    } while (FindNextFileW(search, &entry));
    // The search holds the directory open, so it must end before the directory can be removed.
    FindClose(search);
  }
  // Only an empty directory can be removed, hence the contents go first, deepest level before its
  // parent.
  RemoveDirectoryW(path.c_str());
}

// Each test runs in a fresh directory, with userdata\users.dat of ten bytes 0 to 9.
class WindowsFiles : public testing::Test {
 protected:
  void SetUp() override {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    GetCurrentDirectoryW(MAX_PATH, previous_);
    // Process id and tick count keep runs apart. GetTempPathW ends its path with a backslash, so
    // none is added.
    directory_ = std::wstring(temp) + L"bmedit-files-" + std::to_wstring(GetCurrentProcessId()) +
                 L"-" + std::to_wstring(GetTickCount64());
    ASSERT_TRUE(CreateDirectoryW(directory_.c_str(), nullptr));
    // From here on the tests use relative names, so this must succeed before anything is created
    // or opened.
    ASSERT_TRUE(SetCurrentDirectoryW(directory_.c_str()));
    ASSERT_TRUE(CreateDirectoryW(L"userdata", nullptr));
    // The length is given because the first byte is a NUL, which would otherwise end the string at
    // once.
    WriteWholeFile(L"userdata\\users.dat", std::string("\0\1\2\3\4\5\6\7\x08\x09", 10));
  }
  void TearDown() override {
    // Windows does not remove a directory that is a process's current one, so the test steps out
    // before deleting.
    SetCurrentDirectoryW(previous_);
    RemoveTree(directory_);
  }

  // Opens users.dat and checks the result code against `expected_error`. Tests that expect a
  // failure ignore the returned handle; the others must close theirs.
  FileHandle Open(uint16_t expected_error = 0) {
    FileHandle handle{0};
    const std::string path = "userdata\\users.dat";
    EXPECT_EQ(Platform::FileOpenReadWrite(Bytes(path), Length(path), handle), expected_error);
    return handle;
  }

  std::wstring directory_;
  wchar_t previous_[MAX_PATH] = {};
};

TEST_F(WindowsFiles, ReadsAndWritesBytesAtPositions) {
  const FileHandle handle = Open();
  int32_t position = -1;
  // Method 2 counts from the end, 0 from the start and 1 from the current position.
  ASSERT_EQ(Platform::FileSeek(handle, 0, 2, position), 0);
  EXPECT_EQ(position, 10);  // the size, by the end
  ASSERT_EQ(Platform::FileSeek(handle, 7, 0, position), 0);
  uint8_t byte = 0;
  uint16_t done = 0;
  ASSERT_EQ(Platform::FileRead(handle, &byte, 1, done), 0);
  EXPECT_EQ(done, 1);
  EXPECT_EQ(byte, 7);
  // Reading the byte at 7 left the position at 8, so two back is 6.
  ASSERT_EQ(Platform::FileSeek(handle, -2, 1, position), 0);
  EXPECT_EQ(position, 6);
  const uint8_t value = 0xAB;
  ASSERT_EQ(Platform::FileWrite(handle, &value, 1, done), 0);
  EXPECT_EQ(done, 1);
  // At the end a read gives no byte and no error.
  ASSERT_EQ(Platform::FileSeek(handle, 10, 0, position), 0);
  // `done` still holds 1 from the write, so the 0 below shows that the call sets it.
  ASSERT_EQ(Platform::FileRead(handle, &byte, 1, done), 0);
  EXPECT_EQ(done, 0);
  // A write of no bytes changes nothing.
  ASSERT_EQ(Platform::FileSeek(handle, 3, 0, position), 0);
  // Under DOS a write of no bytes cuts the file off at the position. Here that would leave three
  // bytes, which the comparison at the end would catch.
  ASSERT_EQ(Platform::FileWrite(handle, &value, 0, done), 0);
  EXPECT_EQ(done, 0);
  // Written within its size, the file is still the one opened.
  EXPECT_EQ(Platform::FileCheckUnchanged(handle), 0);
  ASSERT_EQ(Platform::FileClose(handle), 0);
  EXPECT_EQ(Platform::FileCheckUnchanged(handle), ERROR_INVALID_HANDLE);

  // Opened with no sharing, this succeeds only once FileClose has really released the file.
  HANDLE file =
      CreateFileW(L"userdata\\users.dat", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  char bytes[16] = {};
  DWORD got = 0;
  ReadFile(file, bytes, sizeof bytes, &got, nullptr);
  CloseHandle(file);
  // Only the byte at 6 differs and the size is still ten. `got` sets the length because the data
  // starts with a NUL.
  EXPECT_EQ(std::string(bytes, got), std::string("\0\1\2\3\4\5\xab\7\x08\x09", 10));
}

TEST_F(WindowsFiles, ASeekBeforeTheStartOrAnUnknownMethodFails) {
  const FileHandle handle = Open();
  // A value that neither seek would produce, so finding it again shows that a failed seek leaves
  // the position variable alone.
  int32_t position = 5;
  EXPECT_EQ(Platform::FileSeek(handle, -1, 0, position), ERROR_NEGATIVE_SEEK);
  EXPECT_EQ(Platform::FileSeek(handle, 0, 3, position), ERROR_INVALID_FUNCTION);
  EXPECT_EQ(position, 5);
  EXPECT_EQ(Platform::FileClose(handle), 0);
  EXPECT_EQ(Platform::FileClose(handle), ERROR_INVALID_HANDLE);
}

TEST_F(WindowsFiles, TheStampComesBackToIts100Nanoseconds) {
  // 1994-11-05 13:42:10.1234567 UTC, in 100 ns since 1601.
  constexpr uint64_t kStamp = 124285165301234567ull;
  SetLastWriteTime(L"userdata\\users.dat", kStamp);
  const FileHandle handle = Open();
  FileStamp stamp{};
  ASSERT_EQ(Platform::FileGetStamp(handle, stamp), 0);
  uint16_t done = 0;
  const uint8_t value = 1;
  // A write moves the last-write time to the present, so the stamp is read before it and put back
  // after it.
  ASSERT_EQ(Platform::FileWrite(handle, &value, 1, done), 0);
  ASSERT_EQ(Platform::FileSetStamp(handle, stamp), 0);
  ASSERT_EQ(Platform::FileClose(handle), 0);
  // The last seven digits, 1234567, are the fraction of a second. A DOS file time, with its steps
  // of two seconds, would lose them.
  EXPECT_EQ(LastWriteTime(L"userdata\\users.dat"), kStamp);
}

TEST_F(WindowsFiles, AStampNeverReadIsNotSet) {
  constexpr uint64_t kStamp = 124285165300000000ull;
  SetLastWriteTime(L"userdata\\users.dat", kStamp);
  const FileHandle handle = Open();
  const FileStamp zero{};
  // A stamp still all zero is refused, and the file keeps the time it had.
  EXPECT_EQ(Platform::FileSetStamp(handle, zero), ERROR_INVALID_PARAMETER);
  ASSERT_EQ(Platform::FileClose(handle), 0);
  EXPECT_EQ(LastWriteTime(L"userdata\\users.dat"), kStamp);
}

// No sharing keeps other programs from the file's bytes, not from its times: another program
// that only sets the last-write time (a touch) changes no data, and a file this program did
// not write keeps the time that program set.
TEST_F(WindowsFiles, AnotherProgramsTouchIsNoChange) {
  constexpr uint64_t kStamp = 124285165300000000ull;
  SetLastWriteTime(L"userdata\\users.dat", kStamp);
  const FileHandle handle = Open();
  FileStamp stamp{};
  ASSERT_EQ(Platform::FileGetStamp(handle, stamp), 0);
  EXPECT_EQ(Platform::FileCheckUnchanged(handle), 0);
  // Asking only for attribute access lets this open succeed although the first handle shares
  // nothing.
  HANDLE other = CreateFileW(L"userdata\\users.dat", FILE_WRITE_ATTRIBUTES,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                             OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(other, INVALID_HANDLE_VALUE) << GetLastError();
  // Ten million steps of 100 ns make one second.
  const uint64_t later = kStamp + 10000000ull;
  FILETIME touched{static_cast<DWORD>(later), static_cast<DWORD>(later >> 32)};
  ASSERT_TRUE(SetFileTime(other, nullptr, nullptr, &touched));
  CloseHandle(other);
  EXPECT_EQ(Platform::FileCheckUnchanged(handle), 0);
  // The call reports success, yet nothing was written through this handle, so the old stamp must
  // not replace the later time.
  EXPECT_EQ(Platform::FileSetStamp(handle, stamp), 0);
  ASSERT_EQ(Platform::FileClose(handle), 0);
  EXPECT_EQ(LastWriteTime(L"userdata\\users.dat"), later);
}

TEST_F(WindowsFiles, AReadOnlyFileIsRefusedWhoeverRunsTheProgram) {
  ASSERT_TRUE(SetFileAttributesW(L"userdata\\users.dat", FILE_ATTRIBUTE_READONLY));
  Open(ERROR_ACCESS_DENIED);
  uint16_t attributes = 0;
  const std::string path = "userdata\\users.dat";
  // The attributes can be read even though the open was refused, so a caller can tell a read-only
  // file from a missing one.
  ASSERT_EQ(Platform::GetFileAttributes(Bytes(path), Length(path), attributes), 0);
  EXPECT_NE(attributes & 0x01, 0);  // found, and read-only
  SetFileAttributesW(L"userdata\\users.dat", FILE_ATTRIBUTE_NORMAL);
}

TEST_F(WindowsFiles, ASecondOpenWhileTheFirstHoldsTheFileIsASharingViolation) {
  const FileHandle first = Open();
  // Sharing is checked for each open, not for each process, so even the same program is refused.
  Open(ERROR_SHARING_VIOLATION);
  EXPECT_EQ(Platform::FileClose(first), 0);
  const FileHandle again = Open();
  EXPECT_EQ(Platform::FileClose(again), 0);
}

TEST_F(WindowsFiles, ADirectoryOrAMissingNameIsRefused) {
  ASSERT_TRUE(DeleteFileW(L"userdata\\users.dat"));
  Open(ERROR_FILE_NOT_FOUND);
  // The same name now belongs to a directory, which changes the error from not found to access
  // denied.
  ASSERT_TRUE(CreateDirectoryW(L"userdata\\users.dat", nullptr));
  Open(ERROR_ACCESS_DENIED);
  FileHandle handle{0};
  // Here the directory part is missing, which has an error of its own, distinct from a missing
  // file in an existing directory.
  const std::string deeper = "nowhere\\users.dat";
  EXPECT_EQ(Platform::FileOpenReadWrite(Bytes(deeper), Length(deeper), handle),
            ERROR_PATH_NOT_FOUND);
}

TEST_F(WindowsFiles, AttributesTellDirectoriesFromFiles) {
  uint16_t attributes = 0;
  ASSERT_EQ(Platform::GetFileAttributes(Bytes("userdata"), 8, attributes), 0);
  EXPECT_EQ(attributes & Platform::kAttributeDirectory, Platform::kAttributeDirectory);
  // Names match in any case. The length 18 is 8 for the directory, 1 for the backslash and 9 for
  // the file.
  ASSERT_EQ(Platform::GetFileAttributes(Bytes("USERDATA\\USERS.DAT"), 18, attributes), 0);
  EXPECT_EQ(attributes & Platform::kAttributeDirectory, 0);
  EXPECT_EQ(Platform::GetFileAttributes(Bytes("missing"), 7, attributes), ERROR_FILE_NOT_FOUND);
}

TEST_F(WindowsFiles, DirectoriesAreEnteredByTheirNamesInAnyCaseAndLeftAgain) {
  // A directory named in code page 437 as DOS would: "Spiele Ä".
  ASSERT_TRUE(CreateDirectoryW(L"Spiele \u00c4", nullptr));
  Platform::DirectoryMark mark;
  Platform::RememberDirectory(mark);
  // 0x8E must become U+00C4 for the directory to be found, and the small s must match the capital
  // one.
  const std::string name = Dos("spiele \x8e");
  ASSERT_EQ(Platform::ChangeDirectory(Bytes(name), Length(name)), 0);
  wchar_t current[MAX_PATH];
  GetCurrentDirectoryW(MAX_PATH, current);
  // Windows keeps the spelling it was given; the name is the same in any case.
  EXPECT_EQ(_wcsicmp(current, (directory_ + L"\\Spiele \u00c4").c_str()), 0) << current;
  ASSERT_EQ(Platform::ReturnToDirectory(mark), 0);
  GetCurrentDirectoryW(MAX_PATH, current);
  EXPECT_EQ(std::wstring(current), directory_);

  EXPECT_EQ(Platform::ChangeDirectory(Bytes("missing"), 7), ERROR_FILE_NOT_FOUND);
  // An empty name counts as success, not as a missing directory.
  EXPECT_EQ(Platform::ChangeDirectory(Bytes(""), 0), 0);
  // This holds only on a machine without a drive Q.
  EXPECT_EQ(Platform::ChangeDirectory(Bytes("Q:"), 2), ERROR_INVALID_DRIVE);
  // A mark older than the last remembered one is refused.
  Platform::DirectoryMark later;
  Platform::RememberDirectory(later);
  EXPECT_EQ(Platform::ReturnToDirectory(mark), ERROR_INVALID_HANDLE);
  // The refused return just before did not use up the newer mark, which still works.
  EXPECT_EQ(Platform::ReturnToDirectory(later), 0);
}

}  // namespace
