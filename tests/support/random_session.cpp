/*
 * Turns a byte string into a profile file and a row of typed keys, runs the editor over them in
 * this process and judges what it left. Run writes and stamps the file, resets the machine and the
 * editor, types all the keys ahead and enters the game directory for the run alone. Afterwards it
 * checks the exit status, the text on the cursor's row, the file's bytes and its stamp. A later
 * check that fails replaces the text of an earlier one, so the outcome carries a single failure.
 */
#include "tests/support/random_session.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <vector>

#include "editor/editor.h"
#include "platform/sim/sim_pc.h"
#include "tests/support/case_table.h"
#include "tests/support/game_dir.h"
#include "tests/support/record_layout.h"

namespace RandomSession {
namespace {

// Compared for equality with the cursor's row: if the program's wording changed, a real save would
// count as unreported and its changed bytes as a failure.
constexpr const char* kSavedLine = "SaveGame successfully updated, enjoy!";
constexpr const char* kAbortedLine = "Changes were aborted...";
// The nonzero nanoseconds make a stamp put back only to whole seconds compare as different.
constexpr timespec kStamp{784042930, 123456789};

// The keys a script draws from, by the names of the case table. The ending keys are few, so
// that most sessions edit for a while first.
constexpr const char* kEditingKeys[] = {
    "0",    "1",    "2",     "5",     "9",   "Minus",     "Plus",     "Backspace", "Del",
    "Ins",  "Left", "Right", "Home",  "End", "Up",        "Down",     "Tab",       "Enter",
    "PgUp", "PgDn", "a",     "Space", "F1",  "Ctrl-Left", "Code-177", "Alt-X",     "Period",
};

struct ScriptKey {
  uint16_t key_word;
  bool is_break;
};

// Byte to key: 0-5 Esc, 6-9 Ctrl-C, 10 the break, the rest the editing keys.
ScriptKey KeyOf(uint8_t byte) {
  const char* name = byte < 6 ? "Esc" : byte < 10 ? "Ctrl-C" : nullptr;
  if (byte == 10) return ScriptKey{0, true};
  // The bytes from 11 up wrap round the 27 names: 11 gives Right, 26 gives Period, 27 starts again
  // at "0". Adding or moving a name changes what a given script types.
  if (name == nullptr) name = kEditingKeys[byte % (sizeof kEditingKeys / sizeof kEditingKeys[0])];
  CaseTable::Key key;
  CaseTable::LookUpKey(name, key);
  return ScriptKey{key.key_word, key.is_break};
}

// A small generator, so that one seed byte makes a whole file.
uint32_t Next(uint32_t& state) {
  // A xorshift step. Zero would stay zero for ever, so the state must start nonzero; Run's does,
  // as its seed byte alters only the low eight bits of the constant.
  state ^= state << 13;
  state ^= state >> 17;
  state ^= state << 5;
  return state;
}

std::string ProfilePath(const std::string& game_directory) {
  return game_directory + "/" + TestSupport::kProfileFile;
}

// The demo game's save (examples/demo-game), the file a new user tries first.
const std::vector<uint8_t>& DemoSave() {
  // Read on the first call and kept for later sessions. An empty result is kept too, and Run
  // reports it.
  static const std::vector<uint8_t> bytes = [] {
    std::vector<uint8_t> read;
    TestSupport::ReadWholeFile(BMEDIT_SOURCE_DIR "/examples/demo-game/userdata/USERS.DAT", read);
    return read;
  }();
  return bytes;
}

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  const int descriptor = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (descriptor < 0) return false;
  const bool whole =
      write(descriptor, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  // Set after the write, which would otherwise move the last-change time to now; the access time
  // is left alone.
  const timespec times[2] = {{0, UTIME_OMIT}, kStamp};
  const bool stamped = futimens(descriptor, times) == 0;
  return close(descriptor) == 0 && whole && stamped;
}

bool ReadFile(const std::string& path, std::vector<uint8_t>& bytes, timespec& stamp) {
  const int descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) return false;
  struct stat status;
  bool read_all = fstat(descriptor, &status) == 0;
  bytes.assign(static_cast<size_t>(read_all ? status.st_size : 0), 0);
  // An empty file passes: reading 0 bytes returns 0, which is its size.
  read_all = read_all &&
             read(descriptor, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  stamp = status.st_mtim;
  close(descriptor);
  return read_all;
}

std::string ResultLine() {
  char row[81];
  SimPc::RowText(SimPc::VisibleMemory(), SimPc::Machine().cursor.row, row);
  std::string line = row;
  // On a blank row nothing is found, and npos + 1 wraps to 0, which gives an empty line.
  return line.substr(0, line.find_last_not_of(' ') + 1);
}

std::string CheckFile(const std::vector<uint8_t>& before, const std::vector<uint8_t>& after,
                      bool saved) {
  // Equal sizes come first because the loop uses one offset for both files.
  if (after.size() != before.size()) return "the file's size changed";
  for (size_t offset = 0; offset < after.size(); ++offset) {
    if (after[offset] == before[offset]) continue;
    if (!saved) return "a byte changed without a save, at " + std::to_string(offset);
    if (!RecordLayout::SaveWrites(offset))
      return "a save changed a byte it does not write, at " + std::to_string(offset);
  }
  return "";
}

}  // namespace

Outcome Run(const uint8_t* data, size_t size, const std::string& game_directory) {
  Outcome outcome;
  // Too short to describe a session: the outcome has no failure and has not ended.
  if (size < 3) return outcome;
  // Bytes 0-1 the file's size, byte 2 the seed of its content (0: the demo save, whatever
  // the size says), the rest the keys.
  std::vector<uint8_t> before;
  if (data[2] == kDemoSaveSeed) {
    before = DemoSave();
    if (before.empty()) {
      outcome.failure = "cannot read the demo save";
      return outcome;
    }
  } else {
    // The two bytes, high one first, wrap at 4,097: 0x1000 gives 4,096 bytes, 0x1001 gives an
    // empty file.
    before.resize((size_t{data[0]} << 8 | data[1]) % (kMaxFileBytes + 1));
    uint32_t state = 0x9E3779B9u ^ data[2];
    for (uint8_t& byte : before) byte = static_cast<uint8_t>(Next(state));
  }
  const size_t file_size = before.size();

  const std::string path = ProfilePath(game_directory);
  // The directory may be there from an earlier session, so the result is not looked at; if it is
  // really missing, WriteFile fails next.
  mkdir((game_directory + "/" + TestSupport::kUserdataDirectory).c_str(), 0755);
  if (!WriteFile(path, before)) {
    outcome.failure = "cannot write the profile file";
    return outcome;
  }
  SimPc::PowerOn();
  Editor::ResetProgram();
  for (size_t i = 3; i < size; ++i) {
    const ScriptKey key = KeyOf(data[i]);
    if (key.is_break) {
      SimPc::PushBreak();
    } else {
      SimPc::PushKeyWord(key.key_word);
    }
  }
  // An open descriptor leads back whatever the length of the path.
  const int outside = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (outside < 0 || chdir(game_directory.c_str()) != 0) {
    if (outside >= 0) close(outside);
    outcome.failure = "cannot enter the game directory";
    return outcome;
  }
  const SimPc::RunEnd end = SimPc::RunInProcess(&Editor::RunProgram);
  // Back before the file is read: a relative game_directory names the same file only from here.
  const bool back = fchdir(outside) == 0;
  close(outside);
  if (!back) outcome.failure = "cannot leave the game directory";

  outcome.ended = end.ended;
  outcome.exit_status = SimPc::Machine().exit_status;
  if (end.returned) outcome.failure = "the program returned instead of ending";
  if (!end.ended) return outcome;  // the script ran out while the program waited for a key
  const std::string line = ResultLine();
  outcome.saved = outcome.exit_status == 0 && line == kSavedLine;
  const uint8_t status = outcome.exit_status;
  if (status != 0 && status != 100 && status != 255) {
    outcome.failure = "exit status " + std::to_string(status);
  }
  // With a file that holds the whole record, status 100 has no excuse; for a shorter one it is an
  // accepted end.
  if (status == 100 && file_size >= RecordLayout::kSmallestFile)
    outcome.failure = "error 100 with the settings there";

  std::vector<uint8_t> after;
  timespec stamp{};
  if (!ReadFile(path, after, stamp)) {
    outcome.failure = "the profile file is gone";
    return outcome;
  }
  const std::string file_fault = CheckFile(before, after, outcome.saved);
  if (!file_fault.empty()) outcome.failure = file_fault;
  // CheckFile has already caught this, as an aborted session is not a saved one; the text here
  // names the cause.
  if (line == kAbortedLine && after != before) outcome.failure = "Ctrl-C changed the file";
  const bool stamp_kept = stamp.tv_sec == kStamp.tv_sec && stamp.tv_nsec == kStamp.tv_nsec;
  // Saving sessions are held to this too, since they also end with status 0.
  if (status == 0 && !stamp_kept) outcome.failure = "a normal end left another stamp";
  return outcome;
}

}  // namespace RandomSession
