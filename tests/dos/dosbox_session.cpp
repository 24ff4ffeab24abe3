/*
 * Runs the test cases in a single DOSBox process and leaves their result files for the tests to
 * read. The two case files are loaded once into a shared list; from a copy of it, PrepareAndRun
 * builds one directory per case and a batch file with one DRIVER.COM call for each case that is
 * not skipped. It then waits for DOSBox with a time limit and keeps its log. A case keeps its
 * index from CaseList() in Session().cases, so a test registered from the first can look itself up
 * in the second. Session() must come before ReadResult and FolderAfterTheRun, since it fills in
 * the directories they read from.
 */
#include "tests/dos/dosbox_session.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <thread>

#include "tests/support/game_dir.h"

namespace {

// The path is joined at compile time, so BMEDIT_SOURCE_DIR must be a string literal.
constexpr const char* kSharedCaseFile = BMEDIT_SOURCE_DIR "/tests/cases/program_cases.txt";
constexpr const char* kDosCaseFile = BMEDIT_SOURCE_DIR "/tests/dos/dos_cases.txt";

// DOS cases that need the PC prepared beyond what a case file can say.
struct NamedSetup {
  // Compared with the case's own name, without the "table_" or "dos_" that AddCases puts before
  // the test's name.
  const char* name;
  DosSetup setup;
};
// Each row fills DosSetup by position, so reordering its fields changes what the rows mean. "%D"
// stands for the case's own DOS directory, known only once PrepareAndRun numbers the cases. A case
// without a row keeps DosSetup's defaults.
const NamedSetup kNamedSetups[] = {
    {"without-a-mouse-driver", {DriverProtocol::kKeepMode, 1, false, false, "", false, true}},
    {"a-graphics-mode-gives-way-to-colour-text", {0x12, 1, true, false, "", false, true}},
    {"at-dosboxs-default-speed", {DriverProtocol::kKeepMode, 1, true, true, "", false, true}},
    {"the-game-folder-as-argument", {DriverProtocol::kKeepMode, 1, true, false, "%D", true, true}},
    {"the-game-folder-with-a-backslash-after-it",
     {DriverProtocol::kKeepMode, 1, true, false, "%D\\", true, true}},
    {"the-save-file-as-argument",
     {DriverProtocol::kKeepMode, 1, true, false, "%D\\USERDATA\\USERS.DAT", true, true}},
    {"the-userdata-folder-as-argument",
     {DriverProtocol::kKeepMode, 1, true, false, "%D\\userdata", true, true}},
    {"a-file-as-argument",
     {DriverProtocol::kKeepMode, 1, true, false, "C:\\BMEDIT.COM", true, false}},
    {"a-folder-that-is-not-there",
     {DriverProtocol::kKeepMode, 1, true, false, "NOPE", true, false}},
    {"a-drive-that-is-not-there",
     {DriverProtocol::kKeepMode, 1, true, false, "Q:\\GAME", true, false}},
    {"two-words-for-the-game-folder",
     {DriverProtocol::kKeepMode, 1, true, false, "%D ELSE", true, false}},
    {"an-unknown-option", {DriverProtocol::kKeepMode, 1, true, false, "/X", false, false}},
    {"the-help", {DriverProtocol::kKeepMode, 1, true, false, "/?", false, false}},
};

// DOSBox changes its speed between two programs at the batch file's word.
constexpr const char* kToDefaultSpeed =
    "config -set cpu core=auto\r\nconfig -set cpu cycles=auto\r\n";
// The same core and cycles as in DosBoxConfiguration, so the cases after a default-speed one run
// as those before it did. Change both together.
constexpr const char* kToFullSpeed =
    "config -set cpu core=dynamic\r\nconfig -set cpu cycles=max\r\n";

// Generous: a case takes a fraction of a second in DOSBox, most of it the start's delay
// calibration (two clock ticks).
constexpr int kStartSeconds = 30;
constexpr int kSecondsPerCase = 5;

struct Loaded {
  std::vector<DosCase> cases;
  std::string error;
};

// Appends one file's cases to the list. A file that fails to load adds no cases, only its error.
void AddCases(const char* path, const char* prefix, Loaded& loaded) {
  const CaseTable::LoadResult result = CaseTable::LoadCaseFile(path);
  if (!result.error.empty()) {
    // When both files fail to load, the error of the first is the one reported.
    if (loaded.error.empty()) loaded.error = result.error;
    return;
  }
  for (const CaseTable::Case& game_case : result.cases) {
    DosCase dos_case;
    dos_case.file = path;
    // The prefix keeps the test names apart when both files have a case of the same name, since
    // names within a test suite must be unique.
    dos_case.test_name = std::string(prefix) + game_case.name;
    dos_case.game_case = game_case;
    for (const NamedSetup& named : kNamedSetups) {
      if (game_case.name == named.name) dos_case.setup = named.setup;
    }
    if (game_case.profile.read_only && geteuid() == 0) {
      // A skipped case stays in the list: its test is still registered and reports this reason,
      // and the indexes of the cases after it do not shift.
      dos_case.skip_reason =
          "running as root: every host file is writable to DOSBox, so a read-only profile "
          "cannot be made";
    }
    size_t waiting = 0;
    for (const CaseTable::Checkpoint& checkpoint : game_case.checkpoints) {
      // The comparison counts as 1 or 0, so this adds up the waiting moments and passes over the
      // others.
      waiting += checkpoint.moment == CaseTable::Moment::kWaiting;
    }
    if (waiting > DriverProtocol::kMaxSnapshots ||
        game_case.keys.size() > DriverProtocol::kMaxKeys) {
      loaded.error = std::string(path) + ":" + std::to_string(game_case.line) + ": case " +
                     game_case.name + " has more waiting moments or keys than DRIVER.COM keeps";
    }
    loaded.cases.push_back(dos_case);
  }
}

// BMEDIT_CASE=<name>: only the case of that name, of either file, is run in DOSBox.
void KeepOnlyTheNamedCase(Loaded& loaded) {
  const char* only = std::getenv("BMEDIT_CASE");
  // A variable that is set but empty counts as not set, and every case is kept.
  if (only == nullptr || *only == '\0') return;
  std::erase_if(loaded.cases,
                [only](const DosCase& dos_case) { return dos_case.game_case.name != only; });
  if (loaded.cases.empty() && loaded.error.empty()) {
    // A misspelt name would otherwise leave an empty list, and no case would fail.
    loaded.error = std::string("BMEDIT_CASE=") + only + ": no case of that name in " +
                   kSharedCaseFile + " or " + kDosCaseFile;
  }
}

// BMEDIT_DOS_PROGRAM=<file>: that BMEDIT.COM runs the cases instead of the build's (the
// release test's, from its archive).
const char* ProgramUnderTest() {
  const char* given = std::getenv("BMEDIT_DOS_PROGRAM");
  return given != nullptr && *given != '\0' ? given : BMEDIT_DOS_COM;
}

const Loaded& LoadedCases() {
  // Loaded at the first call and not changed afterwards. The tests are registered from this list
  // and PrepareAndRun copies it, so both see the same cases in the same order.
  static const Loaded loaded = [] {
    Loaded result;
    AddCases(kSharedCaseFile, "table_", result);
    AddCases(kDosCaseFile, "dos_", result);
    KeepOnlyTheNamedCase(result);
    return result;
  }();
  return loaded;
}

bool CopyFile(const std::string& from, const std::string& to) {
  // With an error code passed in, a failed copy makes the function return false instead of
  // throwing.
  std::error_code error;
  return std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing,
                                    error);
}

bool WriteFile(const std::string& path, const void* bytes, size_t size) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(static_cast<const char*>(bytes), static_cast<std::streamsize>(size));
  // Closing flushes what is still buffered, so the stream is tested only afterwards: a write that
  // fails at the flush then counts as a failure too.
  file.close();
  return static_cast<bool>(file);
}

// CASE.BIN: the start screen (the case's DOS rows in attribute 07, as the machine powers on
// otherwise), the cursor, the keys and the moments to take snapshots at.
std::string WriteCaseFile(const DosCase& dos_case) {
  const CaseTable::Case& game_case = dos_case.game_case;
  auto file = std::make_unique<DriverProtocol::CaseFile>();
  // The structure goes to the file as raw bytes, so unused entries are written as zeros. The loops
  // below also use key_count and snapshot_count as running indexes, which have to start at 0.
  std::memset(file.get(), 0, sizeof *file);
  std::memcpy(file->magic, "BMC1", 4);
  file->video_mode = dos_case.setup.video_mode;
  file->cursor_row = static_cast<uint8_t>(game_case.dos_cursor_row);
  file->cursor_column = static_cast<uint8_t>(game_case.dos_cursor_column);
  file->cursor_start_line = 6;
  file->cursor_end_line = 7;
  file->border = dos_case.setup.border;
  file->mouse_driver = dos_case.setup.mouse_driver ? 1 : 0;
  for (int row = 0; row < 25; ++row) {
    for (int column = 0; column < 80; ++column) {
      // Text memory holds two bytes for each cell, the character and then its attribute. Row 1,
      // column 2 is cell 82, so its character is at 164 and its attribute at 165.
      const size_t cell = static_cast<size_t>(row * 80 + column) * 2;
      file->screen[cell] =
          game_case.dos_screen_given
              ? static_cast<uint8_t>(
                    game_case.dos_rows[static_cast<size_t>(row)][static_cast<size_t>(column)])
              : uint8_t{' '};
      file->screen[cell + 1] = 0x07;
    }
  }
  for (const CaseTable::Key& key : game_case.keys) {
    // A break takes one entry like any other key, so the key counts of the checkpoints still match
    // positions in this list.
    file->keys[file->key_count++] = key.is_break ? DriverProtocol::kBreakEntry : key.key_word;
  }
  for (const CaseTable::Checkpoint& checkpoint : game_case.checkpoints) {
    if (checkpoint.moment != CaseTable::Moment::kWaiting) continue;
    // Kept in script order. The tests walk the snapshots of the result in the same order and
    // compare each one's key count with its checkpoint's.
    file->snapshot_keys[file->snapshot_count++] = static_cast<uint16_t>(checkpoint.key_count);
  }
  const std::string path = dos_case.game_directory + "/CASE.BIN";
  return WriteFile(path, file.get(), sizeof *file) ? "" : "cannot write " + path;
}

// PLATFORM.COM's directory (C:\\PLATFORM) and the second drive (D:) it changes to.
std::string PreparePlatformChecks(const std::string& scratch, std::string& report) {
  namespace fs = std::filesystem;
  std::error_code error;
  fs::create_directories(scratch + "/PLATFORM/SUB", error);
  fs::create_directories(scratch + "/DRIVE_D", error);
  if (error) return "cannot create the platform checks' directories";
  report = scratch + "/PLATFORM/REPORT.TXT";
  const char digits[] = "0123456789";
  // The size of 10 leaves out the terminating NUL of the literal, so FILE.TXT holds just the ten
  // digits. The report starts out as an empty file.
  if (!CopyFile(BMEDIT_PLATFORM_COM, scratch + "/PLATFORM.COM") ||
      !WriteFile(scratch + "/PLATFORM/FILE.TXT", digits, 10) || !WriteFile(report, "", 0)) {
    return "cannot prepare the platform checks";
  }
  return "";
}

// Drive D: is a directory inside the one mounted as C:, so removing the scratch directory removes
// both. The batch file is started with "call" so that control comes back to the "exit" line, which
// ends DOSBox and with it the wait in RunDosBox.
std::string DosBoxConfiguration(const std::string& drive_c) {
  std::ostringstream conf;
  conf << "[sdl]\noutput=surface\n"
       << "[dosbox]\nmachine=svga_s3\nmemsize=16\n"
       << "[render]\nframeskip=10\n"
       << "[cpu]\ncore=dynamic\ncputype=auto\ncycles=max\n"
       << "[mixer]\nnosound=true\n"
       << "[midi]\nmpu401=none\nmididevice=none\n"
       << "[sblaster]\nsbtype=none\n"
       << "[gus]\ngus=false\n"
       << "[speaker]\npcspeaker=false\ntandy=off\ndisney=false\n"
       << "[joystick]\njoysticktype=none\n"
       << "[serial]\nserial1=disabled\nserial2=disabled\nserial3=disabled\nserial4=disabled\n"
       << "[dos]\nxms=true\nems=true\numb=true\n"
       << "[ipx]\nipx=false\n"
       << "[autoexec]\n"
       << "mount c \"" << drive_c << "\"\n"
       << "mount d \"" << drive_c << "/DRIVE_D\"\n"
       << "c:\n"
       << "call RUNALL.BAT\n"
       << "exit\n";
  return conf.str();
}

std::string ReadWholeFile(const std::string& path) {
  // A file that cannot be opened gives an empty string, the same as an empty file.
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Runs DOSBox headless until it exits; kills it after `seconds`. Empty on a clean exit.
std::string RunDosBox(const std::string& scratch, int seconds) {
  const std::string conf = scratch + "/dosbox.conf";
  const std::string log = scratch + "/dosbox.log";
  const pid_t child = fork();
  if (child < 0) return "cannot start DOSBox: fork failed";
  if (child == 0) {
    // From here to execl the code runs in the child, so the redirection and the changed
    // environment do not reach the test program.
    const int output = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (output >= 0) {
      dup2(output, STDOUT_FILENO);
      dup2(output, STDERR_FILENO);
    }
    // No window, no sound device, and DOSBox's own settings file kept out of the user's home.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("HOME", scratch.c_str(), 1);
    execl(BMEDIT_DOSBOX, BMEDIT_DOSBOX, "-conf", conf.c_str(), "-exit",
          static_cast<char*>(nullptr));
    // Reached only if execl fails. _exit skips the exit handlers and stream buffers copied from
    // the test program, which would otherwise run or be written twice. The parent sees a non-zero
    // exit and reports it.
    _exit(127);
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  int status = 0;
  // With WNOHANG, waitpid returns 0 while the child still runs, so the loop can watch the deadline
  // between looks 50 ms apart.
  while (waitpid(child, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(child, SIGKILL);
      // Collects the killed child, which would otherwise remain as a zombie process.
      waitpid(child, &status, 0);
      return "DOSBox did not finish within " + std::to_string(seconds) + " s";
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    // This is the raw wait status, not the exit code: on Linux an exit code of 127 shows as 32512,
    // which is 127 * 256.
    return "DOSBox ended with status " + std::to_string(status);
  }
  return "";
}

// Builds everything on the host first and starts DOSBox once at the end. Any failure on the way
// returns early with session.error set, which the tests check before they look at a case.
DosSession PrepareAndRun() {
  DosSession session;
  session.cases = LoadedCases().cases;
  const std::string scratch = TestSupport::MakeScratchDirectory();
  // Stored before the first early return, so that Session() can have the directory removed after a
  // failed preparation too.
  session.scratch = scratch;
  if (scratch.empty()) {
    session.error = "no scratch directory";
    return session;
  }
  if (!CopyFile(ProgramUnderTest(), scratch + "/BMEDIT.COM") ||
      !CopyFile(BMEDIT_DRIVER_COM, scratch + "/DRIVER.COM")) {
    session.error = "cannot copy BMEDIT.COM and DRIVER.COM to " + scratch;
    return session;
  }
  // The platform checks run before the cases, from their own directory. Lines end in CR LF, as DOS
  // batch files do.
  std::string batch = "@echo off\r\ncd \\PLATFORM\r\nC:\\PLATFORM.COM\r\ncd \\\r\n";
  session.error = PreparePlatformChecks(scratch, session.platform_report);
  if (!session.error.empty()) return session;
  size_t run = 0;
  for (size_t i = 0; i < session.cases.size(); ++i) {
    DosCase& dos_case = session.cases[i];
    // The index i still advances, so the directory numbers follow the list and may have gaps. A
    // skipped case gets no directory and no line in the batch file.
    if (!dos_case.skip_reason.empty()) continue;
    char name[32];
    std::snprintf(name, sizeof name, "C%03zu", i);
    dos_case.game_directory = scratch + "/" + name;
    dos_case.dos_directory = std::string("C:\\") + name;
    std::filesystem::create_directory(dos_case.game_directory);
    std::string error = CaseTable::BuildGameDirectory(dos_case.game_case, dos_case.game_directory);
    if (error.empty()) error = WriteCaseFile(dos_case);
    if (!error.empty()) {
      session.error = error;
      return session;
    }
    if (dos_case.setup.default_speed) batch += kToDefaultSpeed;
    const DosSetup& setup = dos_case.setup;
    std::string start = dos_case.dos_directory;
    if (setup.start_elsewhere) {
      std::filesystem::create_directory(dos_case.game_directory + "/ELSE");
      start += "\\ELSE";
    }
    std::string argument = setup.argument;
    const size_t folder = argument.find("%D");
    // For case 7, "%D\USERDATA\USERS.DAT" becomes "C:\C007\USERDATA\USERS.DAT". Only the first
    // "%D" is replaced.
    if (folder != std::string::npos) argument.replace(folder, 2, dos_case.dos_directory);
    batch += "C:\\DRIVER.COM C:\\BMEDIT.COM " + start + " " + dos_case.dos_directory + " " +
             argument + "\r\n";
    // CD without an argument prints the current folder. It has to follow the DRIVER.COM line
    // directly, before anything changes the folder; FolderAfterTheRun reads the file.
    if (setup.start_elsewhere) batch += "CD > " + dos_case.dos_directory + "\\CWD.TXT\r\n";
    if (dos_case.setup.default_speed) batch += kToFullSpeed;
    ++run;
  }
  const std::string conf = DosBoxConfiguration(scratch);
  if (!WriteFile(scratch + "/RUNALL.BAT", batch.data(), batch.size()) ||
      !WriteFile(scratch + "/dosbox.conf", conf.data(), conf.size())) {
    session.error = "cannot write the batch file and the DOSBox configuration";
    return session;
  }
  // The limit grows with the cases actually run: 40 of them get 30 + 5 * 40 = 230 seconds.
  session.error = RunDosBox(scratch, kStartSeconds + kSecondsPerCase * static_cast<int>(run));
  // Read even when the run failed, because the tests print the log with their failure messages.
  session.log = ReadWholeFile(scratch + "/dosbox.log");
  return session;
}

// Removes the scratch directory when the test program ends, unless BMEDIT_KEEP_DOSBOX_FILES
// is set (to look at what DOS left behind).
struct ScratchKeeper {
  std::string directory;
  ~ScratchKeeper() {
    // Empty when no scratch directory could be made; there is nothing to remove then.
    if (directory.empty()) return;
    if (std::getenv("BMEDIT_KEEP_DOSBOX_FILES") != nullptr) return;
    TestSupport::RemoveDirectoryTree(directory);
  }
};

}  // namespace

// These cases have no directories filled in; only the copies in Session().cases do.
const std::vector<DosCase>& CaseList() { return LoadedCases().cases; }
const std::string& CaseListError() { return LoadedCases().error; }

// The first call runs DOSBox and blocks until it ends. Later calls return the same session, and
// the same error if it failed.
const DosSession& Session() {
  static const DosSession session = PrepareAndRun();
  // Built after the session and holding its own copy of the path, the keeper is destroyed first,
  // at the end of the program, when the tests no longer need the files.
  static const ScratchKeeper keeper{session.scratch};
  return session;
}

// Gives the folder without its line end: "C:\C007\ELSE" for case 7 if the run left DOS where it
// started. Without a CWD.TXT the result is empty.
std::string FolderAfterTheRun(const DosCase& dos_case) {
  std::string folder = ReadWholeFile(dos_case.game_directory + "/CWD.TXT");
  while (!folder.empty() && (folder.back() == '\n' || folder.back() == '\r')) folder.pop_back();
  return folder;
}

// Takes a case from Session().cases. A missing file reads as empty and fails the size test, so a
// run that left no result returns false.
bool ReadResult(const DosCase& dos_case, DriverProtocol::ResultFile& result) {
  const std::string bytes = ReadWholeFile(dos_case.game_directory + "/RESULT.BIN");
  // The size must match exactly before the bytes are copied over the structure; a file cut short,
  // or written with another layout of a different size, is refused.
  if (bytes.size() != sizeof result) return false;
  std::memcpy(&result, bytes.data(), sizeof result);
  return std::memcmp(result.magic, "BMR1", 4) == 0;
}
