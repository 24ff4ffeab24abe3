// The whole-program case table: reading the case file, naming keys, and preparing and
// checking the game directory a case runs in.
//
// The file format is described at the top of tests/cases/program_cases.txt. The reader knows
// nothing of how a case is run: the simulated PC, a terminal or DOS each push the keys their
// own way and check the expectations they can observe.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

namespace CaseTable {

// The last-change time every profile file gets before a run (seconds since 1970, UTC:
// 1994-11-05 13:42:10), so that a run that writes without putting the stamp back shows.
constexpr int64_t kProfileStampSeconds = 784042930;

// What stands at userdata\users.dat before the run.
enum class ProfileKind {
  kFile,           // a regular file with `bytes`
  kMissing,        // userdata exists, users.dat does not
  kNoUserdata,     // no userdata directory
  kDirectory,      // users.dat is a directory
  kUserdataIsFile  // userdata is a regular file
};

struct Profile {
  ProfileKind kind = ProfileKind::kFile;
  std::vector<uint8_t> bytes;  // the initial file, for kFile
  bool read_only = false;
  // A backup that an earlier run left beside the file, stamped kOlderBackupStampSeconds;
  // none when empty.
  std::vector<uint8_t> older_backup;
};

// The last-change time of an older backup (1990-03-15 08:00:00 UTC).
constexpr int64_t kOlderBackupStampSeconds = 637488000;

// The backup beside the profile file, as the terminal program, bmedit.exe and the page name
// it, and as BMEDIT.COM does (8.3).
constexpr const char* kBackupName = "USERS.DAT.BAK";
constexpr const char* kDosBackupName = "USERS.BAK";

// One key of the script.
struct Key {
  std::string name;       // as written in the case file, without a repeat count
  uint16_t key_word = 0;  // the BIOS key word: scan code high, character code low
  bool is_break = false;  // Ctrl-Break, which has no key word
};

enum class CheckKind {
  kRow,     // row: the row's text, trailing blanks ignored
  kText,    // row, column, text: the cells from column on hold exactly text
  kAttr,    // row, column..last_column, attribute
  kCursor,  // row, column
  kShape,   // first (start line), second (end line)
  kBeeps,   // count
  kTones,   // tones
  kExit,    // count (the status)
  kBytes,   // byte_changes (empty: unchanged)
  kStamp,   // the stamp is as before the run
  kBackup,  // count: a BackupState
  kStdout,  // text
};

// What a kBackup check expects beside the profile file after the run.
enum BackupState : int {
  kNoBackup,       // none (and no part of one)
  kOlderBackup,    // the older backup of the set-up, as it was
  kInitialBackup,  // the profile's initial bytes, with its stamp
};

struct ByteChange {
  uint32_t offset;
  uint8_t value;
};

struct ToneEntry {
  uint64_t time_ms;
  uint16_t frequency_hz;  // 0: silence
};

struct Check {
  CheckKind kind = CheckKind::kRow;
  int line = 0;  // in the case file, for messages
  int row = 0;
  int column = 0;
  int last_column = 0;
  std::string text;  // code page 437 bytes
  uint8_t attribute = 0;
  int first = 0;
  int second = 0;
  int count = 0;
  std::vector<ByteChange> byte_changes;
  std::vector<ToneEntry> tones;
};

enum class Moment {
  kWaiting,  // the program waits for the key after the first `key_count` keys
  kEnded     // the program has ended after reading the whole script
};

struct Checkpoint {
  Moment moment = Moment::kWaiting;
  size_t key_count = 0;  // keys of the script pushed before this moment
  int line = 0;
  std::vector<Check> checks;
};

struct Case {
  std::string name;
  std::string about;
  int line = 0;
  Profile profile;
  std::vector<std::string> dos_rows;  // 25 rows of 80 characters, shown at the start
  bool dos_screen_given = false;      // false: the display is as the machine powers on
  int dos_cursor_row = 0;
  int dos_cursor_column = 0;
  std::vector<Key> keys;
  std::vector<Checkpoint> checkpoints;  // in script order; the last one is kEnded
};

struct LoadResult {
  std::vector<Case> cases;
  std::string error;  // empty when the whole file was read; otherwise "file:line: what"
};

// Where "profile from <name>" finds <name>.profile.
constexpr const char* kProfileDirectory = BMEDIT_SOURCE_DIR "/tests/cases";

// Reads and checks a case file; on the first error the result holds only the error.
LoadResult LoadCaseFile(const std::string& path);
LoadResult ParseCases(const std::string& text, const std::string& origin);

// The profile of tests/cases/<name>.profile, as "profile from <name>" gives it to a case;
// empty on success, else what is wrong with the file.
std::string LoadNamedProfile(const std::string& name, Profile& profile);

// The key called `name` (without a repeat count); false for an unknown name.
bool LookUpKey(const std::string& name, Key& key);

// A byte string for messages: printable ASCII as it is, every other byte as \xNN.
std::string Printable(const std::string& bytes);

// The game directory of a case; the file helpers are those of tests/support/game_dir.h.
// Creates the case's userdata directory and profile file in `game_directory` (which must
// exist and be empty) and gives the file kProfileStampSeconds, and the older backup under
// `backup_name` when the case has one. Empty on success, else why not.
std::string BuildGameDirectory(const Case& game_case, const std::string& game_directory,
                               const char* backup_name = kBackupName);
// The profile file's bytes after a run; false when it is not a readable regular file.
bool ReadProfile(const std::string& game_directory, std::vector<uint8_t>& bytes);
// The bytes a kBytes check expects: the initial bytes with its changes applied.
std::vector<uint8_t> ExpectedBytes(const Case& game_case, const Check& check);
// Empty when the profile file's last-change time is still kProfileStampSeconds, else why not.
std::string CheckStampKept(const std::string& game_directory);
// Empty when what stands beside the profile file under `backup_name` (in any letter case) is
// what the kBackup check expects, its stamp too when `with_stamp`, and no part of a backup
// was left; else why not.
std::string CheckBackup(const Case& game_case, const Check& check,
                        const std::string& game_directory, const char* backup_name = kBackupName,
                        bool with_stamp = true);

}  // namespace CaseTable
