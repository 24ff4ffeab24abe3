// The DOS file services as POSIX plays them, called directly.
#include "platform/shared/posix_files/dos_files.h"

#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "tests/support/game_dir.h"

namespace {

using Platform::FileHandle;
using TestSupport::CurrentDirectory;
using TestSupport::FileTime;
using TestSupport::GameDir;

// A drive refusal comes back as a DOS number, while the other failures expected in these tests are
// errno values such as ENOENT.
constexpr uint16_t kInvalidDrive = 15;  // DOS error 15

// Points into the string's own storage without copying, so the string has to outlive the call; the
// services go by the separate length, not by a terminator.
const uint8_t* Bytes(const std::string& text) {
  return reinterpret_cast<const uint8_t*>(text.data());
}
// The length travels in one byte, so a text may have at most 255 bytes: 300 would arrive as 44.
uint8_t Length(const std::string& text) { return static_cast<uint8_t>(text.size()); }

uint16_t Open(const std::string& path, FileHandle& handle) {
  return PosixDos::FileOpenReadWrite(Bytes(path), Length(path), handle);
}
uint16_t Attributes(const std::string& name, uint16_t& attributes) {
  return PosixDos::GetFileAttributes(Bytes(name), Length(name), attributes);
}
uint16_t ChangeTo(const std::string& text) {
  return PosixDos::ChangeDirectory(Bytes(text), Length(text));
}

// GoogleTest builds a new fixture for each test, so each starts with its own 66-byte profile.
// Entering the game directory lets the DOS paths given to the services and the plain relative
// paths given to system calls and shell commands mean the same files.
class DosFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_.WriteProfile(TestSupport::CountingBytes(66));
    dir_.Enter();
  }
  GameDir dir_;
};

TEST_F(DosFilesTest, NamesMatchWithoutCaseWhenTheExactSpellingIsAbsent) {
  // The three names differ only in case, so the file system under the test has to tell case apart.
  // Each file's single byte shows which one was opened. Capitals sort first (A is 65, a is 97),
  // giving ABC, Abc, abc, so aBC, which equals none of them, has to reach ABC.
  dir_.MakeDirectory("cases");
  dir_.WriteFile("cases/abc", {'c'});
  dir_.WriteFile("cases/Abc", {'b'});
  dir_.WriteFile("cases/ABC", {'a'});
  struct Case {
    std::string path;
    uint8_t content;
  };
  // The last path is absolute: the leading slash of the game directory is cut off and a backslash
  // put in its place, so one path mixes both separators, and CASES still has to match without
  // case.
  const Case cases[] = {
      {"cases\\Abc", 'b'},  // the exact spelling
      {"CASES\\abc", 'c'},  // the exact spelling of the name, the directory in any case
      {"cases\\aBC", 'a'},  // no exact spelling: ABC is first in byte order
      {"cases/abc", 'c'},   // DOS takes the forward slash as a separator too
      {"\\" + dir_.Path().substr(1) + "\\CASES\\ABC", 'a'},
  };
  for (const Case& c : cases) {
    FileHandle handle{};
    ASSERT_EQ(Open(c.path, handle), 0) << c.path;
    uint8_t byte = 0;
    uint16_t done = 0;
    EXPECT_EQ(PosixDos::FileRead(handle, &byte, 1, done), 0);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(byte, c.content) << c.path;
    EXPECT_EQ(PosixDos::FileClose(handle), 0);
  }
}

TEST_F(DosFilesTest, OpensWithCloseOnExecAndNeverCreatesAFile) {
  FileHandle handle{};
  ASSERT_EQ(Open("userdata\\users.dat", handle), 0);
  // Close-on-exec is a flag of the descriptor and is read with F_GETFD; the access mode and
  // O_NONBLOCK belong to the open file and need F_GETFL.
  EXPECT_NE(fcntl(handle.value, F_GETFD) & FD_CLOEXEC, 0);
  // The access mode is a field rather than separate bits, hence the O_ACCMODE mask. Comparing the
  // whole result with O_RDWR also demands that O_NONBLOCK is off once the file is open.
  EXPECT_EQ(fcntl(handle.value, F_GETFL) & (O_ACCMODE | O_NONBLOCK), O_RDWR);
  EXPECT_EQ(PosixDos::FileClose(handle), 0);

  // A missing file and a missing directory give the same error, and the access call afterwards
  // shows that the refused open left no empty file behind.
  EXPECT_EQ(Open("userdata\\new.dat", handle), ENOENT);
  EXPECT_EQ(Open("nodir\\new.dat", handle), ENOENT);
  EXPECT_EQ(access("userdata/new.dat", F_OK), -1);
}

TEST_F(DosFilesTest, AFileWithoutAWriteBitIsReadOnlyEvenForTheSuperuser) {
  // As root the kernel would grant the open; the DOS attribute still refuses it.
  dir_.SetMode("userdata/users.dat", 0444);
  FileHandle handle{};
  EXPECT_EQ(Open("userdata\\users.dat", handle), EACCES);
  uint16_t attributes = 0;
  ASSERT_EQ(Attributes("userdata\\users.dat", attributes), 0);
  EXPECT_EQ(attributes & 0x01, 0x01);  // the read-only bit

  dir_.SetMode("userdata/users.dat", 0604);  // any write bit makes it writable
  ASSERT_EQ(Open("userdata\\users.dat", handle), 0);
  EXPECT_EQ(PosixDos::FileClose(handle), 0);
}

TEST_F(DosFilesTest, ASecondOpenerIsRefusedUntilTheFirstCloses) {
  FileHandle first{};
  ASSERT_EQ(Open("userdata\\users.dat", first), 0);
  // The second open is in the same process and spells the name differently, so the refusal has to
  // go by the file and not by its name. Record locks never conflict within their own process and
  // could not give this refusal alone; a flock belongs to the open file and can.
  FileHandle second{};
  EXPECT_EQ(Open("USERDATA\\USERS.DAT", second), EWOULDBLOCK);
  // Another process is refused just as well.
  const pid_t child = fork();
  if (child == 0) {
    FileHandle other{};
    // The child reports through its exit status, 0 meaning refused. It leaves with _exit so that
    // it neither runs the test program's exit handlers nor flushes output buffers copied by the
    // fork.
    _exit(Open("userdata\\users.dat", other) == EWOULDBLOCK ? 0 : 1);
  }
  int status = 0;
  // The child inherited a copy of the first descriptor, and a flock lasts until the last copy is
  // closed or it is unlocked explicitly. Waiting here makes sure no copy is left when the
  // reopening below is judged.
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

  EXPECT_EQ(PosixDos::FileClose(first), 0);
  ASSERT_EQ(Open("userdata\\users.dat", second), 0);
  EXPECT_EQ(PosixDos::FileClose(second), 0);
}

// A record lock over the whole file, as another program takes it.
bool LockRecords(int descriptor, short type) {
  // lockf takes exclusive locks only, so the shared lock needs fcntl. Both calls fail at once
  // instead of waiting. A length of 0 reaches to the end of the file however far it grows; lockf
  // counts from the current position, which is 0 on the freshly opened descriptors passed here.
  if (type == F_WRLCK) return lockf(descriptor, F_TLOCK, 0) == 0;
  struct flock whole {};
  whole.l_type = type;
  whole.l_whence = SEEK_SET;
  return fcntl(descriptor, F_SETLK, &whole) == 0;
}

// A program that locks with fcntl or lockf, not flock, is respected both ways; a reader's
// shared lock keeps the editor out too, which would write under it.
TEST_F(DosFilesTest, ARecordLockOfAnotherProgramIsRespectedBothWays) {
  // The holder answers on the first pipe and waits on the second. It has to be a separate, living
  // process, because record locks belong to a process and vanish when it exits. Each round
  // consumes the bytes it sends, so one pair of pipes serves both rounds.
  int ready[2];
  int done[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(done), 0);
  for (const short type : {short{F_WRLCK}, short{F_RDLCK}}) {
    SCOPED_TRACE(type == F_WRLCK ? "lockf's write lock" : "a shared lock for reading");
    const pid_t holder = fork();
    if (holder == 0) {
      const int descriptor = open(TestSupport::kProfileFile, O_RDWR);
      const bool locked = descriptor >= 0 && LockRecords(descriptor, type);
      char byte = locked ? 'y' : 'n';
      (void)!write(ready[1], &byte, 1);
      (void)!read(done[0], &byte, 1);  // holds the lock until the test is done with it
      _exit(0);
    }
    char answer = 0;
    // This read blocks until the holder has tried its lock; without it the open below could come
    // first and succeed. An answer of n means the holder got no lock, and the round would prove
    // nothing.
    ASSERT_EQ(read(ready[0], &answer, 1), 1);
    ASSERT_EQ(answer, 'y');
    FileHandle handle{};
    EXPECT_EQ(Open("userdata\\users.dat", handle), EWOULDBLOCK);
    (void)!write(done[1], "x", 1);
    // The holder's exit drops its lock, so it has to be over before the next round, and before the
    // open after the loop, which expects a free file.
    ASSERT_EQ(waitpid(holder, nullptr, 0), holder);
  }
  FileHandle handle{};

  ASSERT_EQ(Open("userdata\\users.dat", handle), 0);
  const pid_t locker = fork();
  if (locker == 0) {
    // Record locks are not inherited through fork, so this child competes like an unrelated
    // program. It exits with 0 only if it could open the file and lockf was refused; a failed open
    // counts as a failure of the test.
    const int descriptor = open(TestSupport::kProfileFile, O_RDWR);
    _exit(descriptor >= 0 && lockf(descriptor, F_TLOCK, 0) != 0 ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(locker, &status, 0), locker);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "lockf got the open file";
  EXPECT_EQ(PosixDos::FileClose(handle), 0);
  for (int fd : {ready[0], ready[1], done[0], done[1]}) close(fd);
}

// A program that locks with flock only, as flock(1) does, is respected both ways too.
TEST_F(DosFilesTest, AFlockOfAnotherProgramIsRespectedBothWays) {
  const pid_t holder = fork();
  if (holder == 0) {
    // A process group of its own lets the kill of the negative pid below reach flock and the shell
    // or sleep under it together; otherwise the sleep could linger for up to 30 seconds.
    setpgid(0, 0);
    // flock(1) keeps the lock (not its command: --close) while the command runs.
    execlp("flock", "flock", "--exclusive", "--nonblock", "--close", TestSupport::kProfileFile,
           "sh", "-c", ": > locked; exec sleep 30", static_cast<char*>(nullptr));
    _exit(127);
  }
  // The command that creates this file runs only once flock has the lock, so its appearance means
  // the lock is held. The wait is at most 500 times 10 ms, 5 seconds; where flock is not installed
  // it runs out and the assertion fails.
  for (int wait = 0; wait < 500 && access("locked", F_OK) != 0; ++wait) usleep(10 * 1000);
  ASSERT_EQ(access("locked", F_OK), 0) << "flock(1) did not take the lock";
  FileHandle handle{};
  EXPECT_EQ(Open("userdata\\users.dat", handle), EWOULDBLOCK);
  kill(-holder, SIGKILL);
  ASSERT_EQ(waitpid(holder, nullptr, 0), holder);

  ASSERT_EQ(Open("userdata\\users.dat", handle), 0);
  // A nonzero result alone could also mean that the command cannot run. The same command has to
  // succeed after the close, which ties this refusal to the open handle.
  EXPECT_NE(system("flock --exclusive --nonblock userdata/users.dat true"), 0)
      << "flock(1) got the open file";
  EXPECT_EQ(PosixDos::FileClose(handle), 0);
  EXPECT_EQ(system("flock --exclusive --nonblock userdata/users.dat true"), 0);
}

TEST_F(DosFilesTest, TheCheckSeesAnyChangeByAnotherProgram) {
  struct Case {
    const char* name;
    const char* shell;  // what another program does to the file meanwhile
    uint16_t error;
  };
  // Copying n0 back rewrites the same file with equal bytes and passes, but the copy moved over
  // the name is a different file and is refused though its bytes are equal: the check covers which
  // file the name leads to as well as the data. The printf format %066d yields 66 digits, exactly
  // the profile's size, so the size gives nothing away there.
  const Case cases[] = {
      {"nothing", "true", 0},
      {"read", "cat userdata/users.dat > /dev/null", 0},
      {"rewritten with the same bytes", "cp n0 userdata/users.dat", 0},
      {"touched", "touch -d @1700000000 userdata/users.dat", 0},
      {"the same size rewritten in place", "printf '%066d' 0 > userdata/users.dat", ESTALE},
      // No time shows this: the data does.
      {"the same size rewritten, its time put back",
       "printf '%066d' 0 > userdata/users.dat && touch -d @784042930 userdata/users.dat", ESTALE},
      {"the last byte changed",
       "printf x | dd of=userdata/users.dat bs=1 seek=65 conv=notrunc "
       "status=none",
       ESTALE},
      {"shrunk", "truncate -s 10 userdata/users.dat", ESTALE},
      {"grown", "truncate -s 100 userdata/users.dat", ESTALE},
      {"renamed over", "cp userdata/users.dat n && mv n userdata/users.dat", ESTALE},
      {"removed", "rm userdata/users.dat", ENOENT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Earlier cases resize, replace or remove the file, so each starts from a new profile. The
    // time is set before the open, in whole seconds, so that the touch in one case can restore it
    // exactly.
    dir_.WriteProfile(TestSupport::CountingBytes(66));
    dir_.SetModificationTime("userdata/users.dat", FileTime{784042930, 0});
    FileHandle handle{};
    ASSERT_EQ(system("cp userdata/users.dat n0"), 0);
    ASSERT_EQ(Open("USERDATA\\USERS.DAT", handle), 0);
    ASSERT_EQ(system(c.shell), 0);
    EXPECT_EQ(PosixDos::FileCheckUnchanged(handle), c.error);
    EXPECT_EQ(PosixDos::FileClose(handle), 0);
    EXPECT_EQ(PosixDos::FileCheckUnchanged(handle), EBADF) << "a closed handle";
  }
}

// Past the copied bytes the check still sees another program's change, and this program's own
// writes anywhere (past the end too, leaving a gap) are its own.
TEST_F(DosFilesTest, TheCheckCoversAFileLargerThanItsCopy) {
  // The offsets in the cases count on the copied part ending somewhere above 100 and no later than
  // 80000, with the rest of the 100000 bytes outside it.
  constexpr int32_t kLarge = 100000;
  struct Case {
    const char* name;
    int32_t own_write;  // the offset this program writes a byte at, or -1
    const char* shell;  // what another program does then
    uint16_t error;
  };
  // Writing at 120000 makes the file 120001 bytes long, and the gap from 100000 to 119999 reads as
  // zeros; neither may count as a foreign change. In the last case an own write at 90000 must not
  // stop the check from noticing the other program's byte at 99999, the last one.
  const Case cases[] = {
      {"nothing", -1, "true", 0},
      {"own writes in the copy", 100, "true", 0},
      {"own writes past it", 90000, "true", 0},
      {"own writes past the end", 120000, "true", 0},
      {"a byte past the copy changed", -1,
       "printf x | dd of=userdata/users.dat bs=1 seek=80000 conv=notrunc status=none", ESTALE},
      {"a byte past the copy changed after an own write there", 90000,
       "printf x | dd of=userdata/users.dat bs=1 seek=99999 conv=notrunc status=none", ESTALE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dir_.WriteProfile(TestSupport::CountingBytes(kLarge));
    FileHandle handle{};
    ASSERT_EQ(Open("userdata\\users.dat", handle), 0);
    if (c.own_write >= 0) {
      int32_t position = 0;
      const uint8_t byte = 0xA5;
      uint16_t done = 0;
      ASSERT_EQ(PosixDos::FileSeek(handle, c.own_write, 0, position), 0);
      ASSERT_EQ(PosixDos::FileWrite(handle, &byte, 1, done), 0);
      ASSERT_EQ(done, 1);
    }
    ASSERT_EQ(system(c.shell), 0);
    EXPECT_EQ(PosixDos::FileCheckUnchanged(handle), c.error);
    EXPECT_EQ(PosixDos::FileClose(handle), 0);
  }
}

TEST_F(DosFilesTest, OnlyRegularFilesOpenAndNothingBlocks) {
  dir_.MakeFifo("userdata/fifo");
  dir_.MakeSymlink("/dev/zero", "userdata/zero");
  dir_.MakeSymlink("users.dat", "userdata/link");
  struct Case {
    std::string name;
    uint16_t open_error;
    uint16_t attributes_error;
    uint16_t attributes;
  };
  // Links are followed and judged by their target: the one to a device is refused, the one to the
  // profile opens. A directory cannot be opened but still has attributes. The attribute value is
  // compared only where the query succeeds, so the zeros in the first two rows are never looked
  // at.
  const Case cases[] = {
      {"userdata\\fifo", ENOENT, ENOENT, 0},
      {"userdata\\zero", ENOENT, ENOENT, 0},
      {"userdata", EISDIR, 0, Platform::kAttributeDirectory},
      {"userdata\\link", 0, 0, 0x20},
      {"userdata\\users.dat", 0, 0, 0x20},
  };
  for (const Case& c : cases) {
    FileHandle handle{};
    EXPECT_EQ(Open(c.name, handle), c.open_error) << c.name;
    if (c.open_error == 0) {
      EXPECT_EQ(PosixDos::FileClose(handle), 0);
    }
    // Starting from a value no case expects shows up a query that reports success without filling
    // in the result.
    uint16_t attributes = 0xFFFF;
    EXPECT_EQ(Attributes(c.name, attributes), c.attributes_error) << c.name;
    if (c.attributes_error == 0) {
      EXPECT_EQ(attributes, c.attributes) << c.name;
    }
  }
}

TEST_F(DosFilesTest, ReadsAndWritesOneByteAtAPositionAndReportsTheEnd) {
  FileHandle handle{};
  ASSERT_EQ(Open("userdata\\users.dat", handle), 0);
  int32_t position = -1;
  // The third argument is the origin: 0 counts from the start, 1 from the current position, 2 from
  // the end. Seeking 0 from the end therefore gives the size, and seeking 0 from the current
  // position just asks where it is: 30 after reading the byte at 29.
  EXPECT_EQ(PosixDos::FileSeek(handle, 0, 2, position), 0);
  EXPECT_EQ(position, 66);
  EXPECT_EQ(PosixDos::FileSeek(handle, 29, 0, position), 0);
  EXPECT_EQ(position, 29);
  uint8_t byte = 0;
  uint16_t done = 0;
  EXPECT_EQ(PosixDos::FileRead(handle, &byte, 1, done), 0);
  EXPECT_EQ(byte, 29);
  EXPECT_EQ(PosixDos::FileSeek(handle, 0, 1, position), 0);
  EXPECT_EQ(position, 30);

  byte = 0xEE;
  EXPECT_EQ(PosixDos::FileSeek(handle, 65, 0, position), 0);
  EXPECT_EQ(PosixDos::FileWrite(handle, &byte, 1, done), 0);
  EXPECT_EQ(done, 1);
  // At the end a read delivers nothing and is no failure; a position past it is accepted.
  EXPECT_EQ(PosixDos::FileRead(handle, &byte, 1, done), 0);
  EXPECT_EQ(done, 0);
  EXPECT_EQ(PosixDos::FileSeek(handle, 1000, 0, position), 0);
  EXPECT_EQ(PosixDos::FileRead(handle, &byte, 1, done), 0);
  EXPECT_EQ(done, 0);
  // There is no origin 3, and a position before the start is invalid; both are refused, unlike
  // position 1000 past the end.
  EXPECT_EQ(PosixDos::FileSeek(handle, 0, 3, position), EINVAL);
  EXPECT_EQ(PosixDos::FileSeek(handle, -1, 0, position), EINVAL);
  EXPECT_EQ(PosixDos::FileClose(handle), 0);
  // Overwriting offset 65 replaces the last of 66 bytes, and seeking to 1000 without writing there
  // does not extend the file, so the size stays 66.
  EXPECT_EQ(dir_.ReadProfile()[65], 0xEE);
  EXPECT_EQ(dir_.ReadProfile().size(), 66u);

  // A closed handle is refused with the platform's number.
  EXPECT_EQ(PosixDos::FileRead(handle, &byte, 1, done), EBADF);
  EXPECT_EQ(PosixDos::FileClose(handle), EBADF);
}

TEST_F(DosFilesTest, AFullDiskStoresNothingWithoutAnError) {
  // Writes to this device fail with ENOSPC. The descriptor is wrapped in a handle directly because
  // the open service takes regular files only, and it is closed directly for the same reason.
  const int descriptor = open("/dev/full", O_WRONLY | O_CLOEXEC);
  if (descriptor < 0) GTEST_SKIP() << "no /dev/full here";
  const uint8_t byte = 1;
  uint16_t done = 9;
  // A full disk comes back as success with a count of 0, so a caller has to compare the count with
  // what it asked for. The count starts at 9 to show that the service sets it.
  EXPECT_EQ(PosixDos::FileWrite(FileHandle{descriptor}, &byte, 1, done), 0);
  EXPECT_EQ(done, 0);
  close(descriptor);
}

TEST_F(DosFilesTest, TheStampIsPutBackToTheNanosecond) {
  const FileTime old_time{784042930, 123456789};
  dir_.SetModificationTime("userdata/users.dat", old_time);
  FileHandle handle{};
  ASSERT_EQ(Open("userdata\\users.dat", handle), 0);
  Platform::FileStamp stamp{};
  // The stamp has to be taken before the write, which moves the modification time to now, and set
  // again after it.
  ASSERT_EQ(PosixDos::FileGetStamp(handle, stamp), 0);
  const uint8_t byte = 7;
  uint16_t done = 0;
  int32_t position = 0;
  ASSERT_EQ(PosixDos::FileSeek(handle, 3, 0, position), 0);
  ASSERT_EQ(PosixDos::FileWrite(handle, &byte, 1, done), 0);
  EXPECT_EQ(PosixDos::FileSetStamp(handle, stamp), 0);
  EXPECT_EQ(PosixDos::FileClose(handle), 0);
  EXPECT_EQ(dir_.ModificationTime("userdata/users.dat"), old_time);
}

// The backup is the file as it is, to the nanosecond of its stamp, beside it; a restore swaps it
// with the file, sizes and stamps too, so a second restore undoes the first; without a backup a
// restore changes nothing.
TEST_F(DosFilesTest, TheBackupKeepsTheFileAndARestoreSwapsThem) {
  const FileTime save_time{784042930, 123456789};
  const FileTime backup_time{637488000, 5};
  dir_.WriteFile("userdata/users.dat", {1, 2, 3});
  dir_.SetModificationTime("userdata/users.dat", save_time);
  FileHandle handle{};
  ASSERT_EQ(Open("userdata\\users.dat", handle), 0);
  EXPECT_EQ(PosixDos::FileRestoreBackup(handle), ENOENT);
  EXPECT_EQ(dir_.ReadFile("userdata/users.dat"), (std::vector<uint8_t>{1, 2, 3}));
  ASSERT_EQ(PosixDos::FileKeepBackup(handle), 0);
  EXPECT_EQ(PosixDos::FileClose(handle), 0);
  EXPECT_EQ(dir_.ReadFile("userdata/USERS.DAT.BAK"), (std::vector<uint8_t>{1, 2, 3}));
  EXPECT_EQ(dir_.ModificationTime("userdata/USERS.DAT.BAK"), save_time);

  // The backup gets other bytes, another length and another time, so each part of the swap shows.
  // The first restore grows the file from 3 to 5 bytes; the second has to cut it back to 3.
  dir_.WriteFile("userdata/USERS.DAT.BAK", {9, 8, 7, 6, 5});
  dir_.SetModificationTime("userdata/USERS.DAT.BAK", backup_time);
  for (int restore = 0; restore < 2; ++restore) {
    SCOPED_TRACE(restore);
    ASSERT_EQ(Open("userdata\\users.dat", handle), 0);
    ASSERT_EQ(PosixDos::FileRestoreBackup(handle), 0);
    EXPECT_EQ(PosixDos::FileCheckUnchanged(handle), 0) << "what it holds now is its own";
    EXPECT_EQ(PosixDos::FileClose(handle), 0);
    const std::vector<uint8_t> save = {1, 2, 3};
    const std::vector<uint8_t> backup = {9, 8, 7, 6, 5};
    const bool once = restore == 0;
    EXPECT_EQ(dir_.ReadFile("userdata/users.dat"), once ? backup : save);
    EXPECT_EQ(dir_.ModificationTime("userdata/users.dat"), once ? backup_time : save_time);
    EXPECT_EQ(dir_.ReadFile("userdata/USERS.DAT.BAK"), once ? save : backup);
    EXPECT_EQ(dir_.ModificationTime("userdata/USERS.DAT.BAK"), once ? save_time : backup_time);
  }
  // No real file time has -1 nanoseconds, so this holds only if no such file is there to give a
  // time.
  EXPECT_EQ(dir_.ModificationTime("userdata/USERS.DAT.BAK.part"), (FileTime{-1, -1}));
}

// The close flushes first; a disk that refuses the data is the close's failure, and the file
// is let go all the same.
TEST_F(DosFilesTest, TheCloseFlushesFirstAndReportsARefusedFlush) {
  // A refusal of 0 is the ordinary close. It is armed before each close, and the count is compared
  // with its value from just before, since it is a running total. After EIO the handle is gone as
  // well, so a caller cannot retry the close.
  for (const uint16_t refusal : {uint16_t{0}, uint16_t{EIO}}) {
    SCOPED_TRACE(refusal);
    FileHandle handle{};
    ASSERT_EQ(Open("userdata\\users.dat", handle), 0);
    const uint32_t flushes = PosixDos::FlushCount();
    PosixDos::FailNextFlush(refusal);
    EXPECT_EQ(PosixDos::FileClose(handle), refusal);
    EXPECT_EQ(PosixDos::FlushCount(), flushes + 1);
    EXPECT_EQ(PosixDos::FileCheckUnchanged(handle), EBADF) << "still open";
  }
}

TEST_F(DosFilesTest, AStampThatWasNeverTakenIsRefusedAndChangesNothing) {
  const FileTime old_time{784042930, 5};
  dir_.SetModificationTime("userdata/users.dat", old_time);
  FileHandle handle{};
  ASSERT_EQ(Open("userdata\\users.dat", handle), 0);
  // A stamp that is all zeros from its initialisation is recognised as never taken, instead of
  // being written to the file as a time.
  EXPECT_EQ(PosixDos::FileSetStamp(handle, Platform::FileStamp{}), EINVAL);
  EXPECT_EQ(PosixDos::FileClose(handle), 0);
  EXPECT_EQ(dir_.ModificationTime("userdata/users.dat"), old_time);
}

TEST_F(DosFilesTest, ChangeDirectoryFollowsTheDosRules) {
  dir_.WriteFile("plainfile", {0});
  struct Case {
    std::string text;
    uint16_t error;
    std::string lands_in;  // relative to the game directory; "" means it stays
  };
  // A drive letter is refused even when the directory after it exists, and an empty text succeeds
  // without moving anywhere.
  const Case cases[] = {
      {"", 0, ""},
      {"C:", kInvalidDrive, ""},
      {"c:", kInvalidDrive, ""},
      {"C:\\userdata", kInvalidDrive, ""},
      {"C:userdata", kInvalidDrive, ""},
      {"nothere", ENOENT, ""},
      {"plainfile", ENOTDIR, ""},
      {"USERDATA", 0, "userdata"},
      {"userdata\\", 0, "userdata"},
  };
  for (const Case& c : cases) {
    // Successful cases leave the process in another directory, so each case first returns to the
    // game directory, from which the relative names count.
    dir_.Enter();
    EXPECT_EQ(ChangeTo(c.text), c.error) << c.text;
    // Device and inode are compared instead of path texts, so neither the case of the name nor a
    // link in the path matters.
    struct stat expected;
    ASSERT_EQ(stat(dir_.PathOf(c.lands_in).c_str(), &expected), 0);
    EXPECT_EQ(CurrentDirectory(),
              (TestSupport::DirectoryIdentity{expected.st_dev, expected.st_ino}))
        << c.text;
  }
  EXPECT_EQ(ChangeTo("\\"), 0);
  char where[16];
  ASSERT_NE(getcwd(where, sizeof where), nullptr);
  EXPECT_STREQ(where, "/");
}

TEST_F(DosFilesTest, TheRememberedDirectoryComesBackHoweverLongItsPath) {
  std::string deep;
  // Each name has 200 letters, within the usual limit of 255 bytes; twenty of them with 19 slashes
  // make a path of 4019 bytes, close to Linux's PATH_MAX of 4096 even before the game directory's
  // own path.
  for (int level = 0; level < 20; ++level) {
    deep += (level == 0 ? "" : "/") + std::string(200, static_cast<char>('a' + level));
    dir_.MakeDirectory(deep);
  }
  dir_.Enter(deep);
  const TestSupport::DirectoryIdentity inside = CurrentDirectory();
  Platform::DirectoryMark mark{};
  PosixDos::RememberDirectory(mark);
  ASSERT_EQ(chdir("/"), 0);
  EXPECT_EQ(PosixDos::ReturnToDirectory(mark), 0);
  EXPECT_EQ(CurrentDirectory(), inside);
  // A mark stays good for more than one return.
  ASSERT_EQ(chdir("/"), 0);
  EXPECT_EQ(PosixDos::ReturnToDirectory(mark), 0);
  EXPECT_EQ(CurrentDirectory(), inside);
}

// The lowest descriptor number free now: it grows when descriptors leak.
int LowestFreeDescriptor() {
  // dup returns the lowest unused number, and closing it at once leaves the table as it was.
  // Standard input has to be open for this to work.
  const int probe = dup(0);
  close(probe);
  return probe;
}

TEST_F(DosFilesTest, RememberingAgainReleasesTheEarlierMark) {
  Platform::DirectoryMark first{};
  PosixDos::RememberDirectory(first);
  Platform::DirectoryMark second{};
  PosixDos::RememberDirectory(second);
  // Only the latest mark is valid: the earlier one has to be refused rather than lead to whatever
  // directory its place now stands for.
  EXPECT_EQ(PosixDos::ReturnToDirectory(first), EBADF);
  EXPECT_EQ(PosixDos::ReturnToDirectory(second), 0);
  EXPECT_EQ(PosixDos::ReturnToDirectory(Platform::DirectoryMark{}), EBADF);
  // A mark that is never returned to (a failed change of directory) leaks nothing.
  const int free_before = LowestFreeDescriptor();
  // One mark is already held when the number is first measured, and each call replaces the one
  // before, so exactly one is held afterwards too and the lowest free number has to be the same.
  for (int i = 0; i < 50; ++i) PosixDos::RememberDirectory(first);
  EXPECT_EQ(LowestFreeDescriptor(), free_before);
}

}  // namespace
