// The table of reasons and the lines made of it.
#include "editor/save_record.h"
#include "platform/shared/command_line/after_run.h"

namespace AfterRun {
namespace {

// What stands in a piece of a line: its own text, or a value given to LineOf or the words.
enum class Slot : uint8_t {
  // First and so zero: the pieces a row leaves out are zero-initialized, read as kEnd and stop
  // LineOf's loop. Another slot in this place would turn them into text.
  kEnd,  // no more pieces
  kText,
  kSubject,
  kDetail,
  kSaveFile,
  kProgram,
  kNotFoundRemedy,
  kReadOnlyRemedy,
  kPermissionsRemedy,
  kBackupFile,
  kRecordBytes,  // the smallest save file's size
};

// Only kText reads text. The other slots hold nullptr there, and LineOf takes their words from its
// values by the slot's number.
struct Piece {
  Slot slot;
  const char* text;
};

// kBackupFailed fills all nine, so it has no kEnd and its loop stops at the array's end. A longer
// row does not compile until this is raised.
constexpr uint8_t kPiecesPerLine = 9;

// The reason is stored only so that RowsInOrder can compare it with the row's place; LineOf never
// looks at it.
struct Row {
  Reason reason;
  Piece pieces[kPiecesPerLine];
};

// The table of reasons, in the player's words: what happened, and what to do about it.
constexpr Row kReasons[] = {
    {Reason::kNotFound,
     {{Slot::kText, "looked for "},
      {Slot::kSaveFile, nullptr},
      {Slot::kText, " in "},
      {Slot::kSubject, nullptr},
      {Slot::kText, "; "},
      {Slot::kNotFoundRemedy, nullptr}}},
    {Reason::kReadOnlyFile,
     {{Slot::kSubject, nullptr},
      {Slot::kText, " is read-only: "},
      {Slot::kReadOnlyRemedy, nullptr}}},
    {Reason::kReadOnlyMedium,
     {{Slot::kSubject, nullptr},
      {Slot::kText,
       " is on a disk, mount or share that cannot be written: copy the game's folder onto one "
       "that can, and start "},
      {Slot::kProgram, nullptr},
      {Slot::kText, " there"}}},
    {Reason::kInUse,
     {{Slot::kText, "another program holds "},
      {Slot::kSubject, nullptr},
      {Slot::kText, " open, perhaps the game: close it, then start "},
      {Slot::kProgram, nullptr},
      {Slot::kText, " again"}}},
    {Reason::kPermissions,
     {{Slot::kText, "you may not change "},
      {Slot::kSubject, nullptr},
      {Slot::kText, ": "},
      {Slot::kPermissionsRemedy, nullptr}}},
    {Reason::kCannotOpen,
     {{Slot::kSubject, nullptr},
      {Slot::kText, " cannot be opened for writing: "},
      {Slot::kDetail, nullptr}}},
    {Reason::kTooShort,
     {{Slot::kSubject, nullptr},
      {Slot::kText, " holds "},
      {Slot::kDetail, nullptr},
      {Slot::kText,
       " bytes: too few for a Blastmoor save file, whose settings are among its first "},
      {Slot::kRecordBytes, nullptr},
      {Slot::kText, " bytes"}}},
    {Reason::kChangedByOther,
     {{Slot::kText, "another program changed "},
      {Slot::kSubject, nullptr},
      {Slot::kText, " while "},
      {Slot::kProgram, nullptr},
      {Slot::kText, " had it open, so nothing was written; start "},
      {Slot::kProgram, nullptr},
      {Slot::kText, " again to edit what the file holds now"}}},
    {Reason::kStampLost,
     {{Slot::kSubject, nullptr},
      {Slot::kText, " was saved, but its date and time could not be kept: "},
      {Slot::kDetail, nullptr}}},
    {Reason::kCaseTwin,
     {{Slot::kText, "edited "},
      {Slot::kSubject, nullptr},
      {Slot::kText, "; its folder also holds "},
      {Slot::kDetail, nullptr},
      {Slot::kText, ", the same name in other letter case, which was left alone"}}},
    {Reason::kBackupFailed,
     {{Slot::kText, "nothing was written to "},
      {Slot::kSubject, nullptr},
      {Slot::kText, ": its backup, "},
      {Slot::kBackupFile, nullptr},
      {Slot::kText, ", could not be made ("},
      {Slot::kDetail, nullptr},
      {Slot::kText, "); free room on the disk or let the folder be written, then start "},
      {Slot::kProgram, nullptr},
      {Slot::kText, " again"}}},
    {Reason::kNoBackup,
     {{Slot::kText, "no backup to put back: "},
      {Slot::kSubject, nullptr},
      {Slot::kText, " does not exist; "},
      {Slot::kProgram, nullptr},
      {Slot::kText, " keeps one there when it first saves"}}},
    {Reason::kRestoreFailed,
     {{Slot::kText, "could not put back "},
      {Slot::kSubject, nullptr},
      {Slot::kText, ": "},
      {Slot::kDetail, nullptr}}},
    {Reason::kRestored,
     {{Slot::kText, "put back "},
      {Slot::kSubject, nullptr},
      {Slot::kText, " in place of "},
      {Slot::kDetail, nullptr},
      {Slot::kText, ", which is now the backup: "},
      {Slot::kProgram, nullptr},
      {Slot::kText, " --restore again goes back to it"}}},
};
static_assert(sizeof kReasons / sizeof kReasons[0] == static_cast<uint8_t>(Reason::kCount),
              "one row for each reason");

// LineOf takes a row by the reason's number without a search, so two exchanged rows would print
// each other's message. This loop runs in the compiler, and a misplaced row stops the build.
constexpr bool RowsInOrder() {
  for (uint8_t i = 0; i < static_cast<uint8_t>(Reason::kCount); ++i) {
    if (static_cast<uint8_t>(kReasons[i].reason) != i) return false;
  }
  return true;
}
static_assert(RowsInOrder(), "the rows in the order of Reason");

// Appends `text` at `at` within `end`; false when it did not fit.
bool Append(char*& at, const char* end, const char* text) {
  for (; *text != '\0'; ++text) {
    // end is the place kept for the NUL. A text that does not fit leaves its first characters in
    // the line, with at moved past them.
    if (at == end) return false;
    *at++ = *text;
  }
  return true;
}

}  // namespace

// Writes the digits from the back and returns where they start inside digits, which must therefore
// outlive the result. For 512 it stores '2', '1' and '5' before the NUL. A negative value gives
// "0". The 21 characters hold the longest int64_t, 19 digits, and its NUL.
const char* DecimalOf(int64_t value, char (&digits)[21]) {
  char* first = digits + sizeof digits - 1;
  *first = '\0';
  uint64_t rest = value < 0 ? 0 : static_cast<uint64_t>(value);
  // The body runs before the test, so that 0 still gives one digit.
  do {
    *--first = static_cast<char>('0' + rest % 10);
    rest /= 10;
  } while (rest != 0);
  return first;
}

// Joins the reason's pieces into one line. False with line untouched means no capacity or no such
// reason; false otherwise means the line was cut, and it still ends in a NUL.
bool LineOf(Reason reason, const Words& words, const char* subject, const char* detail, char* line,
            uint32_t capacity) {
  if (capacity == 0 || reason >= Reason::kCount) return false;
  char digits[21];
  // In the order of Slot, whose number is the index. The two empty texts stand for kEnd and kText,
  // which never read them.
  const char* const values[] = {
      "",
      "",
      subject,
      detail,
      words.save_file,
      words.program,
      words.not_found_remedy,
      words.read_only_remedy,
      words.permissions_remedy,
      words.backup_file,
      DecimalOf(Editor::kRecordEnd, digits),
  };
  // This checks the number of values, not their order: a slot added in the middle needs its value
  // at the same place here, and one added after kRecordBytes needs this line changed too.
  static_assert(sizeof values / sizeof values[0] == static_cast<uint8_t>(Slot::kRecordBytes) + 1,
                "a value for each slot");
  char* at = line;
  // One byte stays free for the NUL. With a capacity of 1, at equals end at once, and the result
  // is an empty line and false.
  const char* end = line + capacity - 1;
  bool fits = Append(at, end, "bmedit: ");
  for (const Piece& piece : kReasons[static_cast<uint8_t>(reason)].pieces) {
    if (piece.slot == Slot::kEnd) break;
    const char* text =
        piece.slot == Slot::kText ? piece.text : values[static_cast<uint8_t>(piece.slot)];
    // After the first piece that does not fit, nothing more is appended, so a short later piece
    // cannot follow a cut one and change the meaning.
    fits = fits && Append(at, end, text);
  }
  fits = fits && Append(at, end, "\n");
  *at = '\0';
  return fits;
}

}  // namespace AfterRun
