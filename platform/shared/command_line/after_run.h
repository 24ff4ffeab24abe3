// What a program prints after a run, below the display: the closing lines as a console that
// had printed them shows them, the program's own standard output, and then one line for each
// way the run ended without a save and for what a saved run must add. One piece for every
// program that ends on a console; the glyphs, the streams and the system's words are the
// host's (host.h).
#pragma once

#include <stdint.h>

namespace AfterRun {

// The lines after the closing lines, one row each in the table of reasons (after_run.cpp).
// A new way for a run to end without a save is a row there and a value here.
enum class Reason : uint8_t {
  kNotFound,        // no save file where the program looked
  kReadOnlyFile,    // the file is read-only
  kReadOnlyMedium,  // the disk, mount or share cannot be written
  kInUse,           // another program holds the file open
  kPermissions,     // the system does not let the user change it
  kCannotOpen,      // another cause, in the system's words
  kTooShort,        // the file ends inside the record (the runtime error 100)
  kChangedByOther,  // another program changed the file's data while it was open
  kStampLost,       // saved, but its date and time could not be kept
  kCaseTwin,        // edited one of two names that differ only in case
  kBackupFailed,    // the backup could not be made, so nothing was written
  kNoBackup,        // a restore found no backup to put back
  kRestoreFailed,   // a restore could not put the backup back
  kRestored,        // a restore put the backup back (standard output)
  kCount,
};

// A platform's words in the lines: each one line's part, without a line end.
struct Words {
  const char* save_file;           // "userdata/users.dat", with the platform's separator
  const char* program;             // what the player starts again: "bmedit", "bmedit.exe"
  const char* not_found_remedy;    // after where it looked
  const char* read_only_remedy;    // after "<file> is read-only: "
  const char* permissions_remedy;  // after "you may not change <file>: "
  const char* backup_file;         // "userdata/USERS.DAT.BAK", with the platform's separator
};

// The line of `reason`, "bmedit: " and its words with `subject` (the file or the folder
// looked in) and `detail` (the system's words, a size, the other name) in their places,
// '\n' included, into `line` (at most `capacity` bytes with its NUL); false when it did not
// fit.
bool LineOf(Reason reason, const Words& words, const char* subject, const char* detail, char* line,
            uint32_t capacity);

// `value` (negative taken as 0) in decimal, in `digits`.
const char* DecimalOf(int64_t value, char (&digits)[21]);

// Everything after a run that ended with `status`: the final screen after a normal end, the
// program's standard output, then the reasons on standard error.
void Report(uint8_t status);

// For a run that shows no display, a settings command or a restore, whose standard output
// holds its answer alone: Report then writes no final screen, and the program's own standard
// output (a runtime error's line) goes to standard error.
void ShowNoDisplay();

// After a run without the form that returned (a settings command, a restore): the reasons of a
// run that ended normally, on standard error, the same lines as after the form.
void ReportReasons();

// The line of `reason` alone, on standard error (standard output for kRestored, which is the
// restore's answer).
void Say(Reason reason, const char* subject, const char* detail);

}  // namespace AfterRun
