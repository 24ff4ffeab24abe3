// Exports the whole-program case table for the page's browser tests, as JSON: each case's
// set-up, its keys, its checks, and what the simulated PC shows and leaves at each of its
// moments, so that the page can be held to the case and to the simulated PC as DOS is.
//
// Usage: web_cases_export <case file> <output file>; the output also holds the usual profile
// file (tests/cases/usual.profile) and the record's layout: each setting's offset and bias,
// in the form's order, and the forced bytes.
#include <stdio.h>

#include <fstream>
#include <string>
#include <vector>

#include "platform/shared/pc/cp437.h"
#include "platform/sim/sim_pc.h"
#include "tests/support/case_table.h"
#include "tests/support/game_dir.h"
#include "tests/support/record_layout.h"
#include "tests/support/sim_case.h"

namespace {

using CaseTable::Case;
using CaseTable::Check;
using CaseTable::CheckKind;
using CaseTable::Checkpoint;

// Indexed by the profile's kind cast to size_t in CaseJson, so the names must stand in the order
// of that enumeration.
constexpr const char* kProfileKinds[] = {"file", "missing", "no-userdata", "directory",
                                         "userdata-file"};
// Indexed by CheckKind in CheckJson, so the order must be the enumeration's own; these names are
// what the reader of the JSON tells the kinds apart by.
constexpr const char* kCheckKinds[] = {"row",   "text", "attr",  "cursor", "shape",  "beeps",
                                       "tones", "exit", "bytes", "stamp",  "backup", "stdout"};
// This holds only the number of names (12, with kStdout at 11), not their order. It also relies on
// kStdout staying the last kind: one added after it would index past the table without failing
// here.
static_assert(sizeof kCheckKinds / sizeof kCheckKinds[0] ==
                  static_cast<size_t>(CheckKind::kStdout) + 1,
              "a name for every kind of check");

// JSON strings carry code page 437 bytes as hexadecimal, so that no byte needs escaping.
std::string Hex(const std::string& bytes) {
  // The result includes its quotation marks, so callers place it in the JSON as a finished value.
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text = "\"";
  for (const char ch : bytes) {
    // Where char is signed, a byte from 0x80 up is negative and its shifted value would index
    // before kDigits. As unsigned, 0xB0 gives 11 and 0, written "b0".
    const auto byte = static_cast<unsigned char>(ch);
    text += kDigits[byte >> 4];
    text += kDigits[byte & 15];
  }
  return text + "\"";
}

// The explicit length keeps zero bytes, which would end a C string early; screen memory and
// profiles may hold them.
std::string Hex(const uint8_t* bytes, size_t length) {
  return Hex(std::string(reinterpret_cast<const char*>(bytes), length));
}

std::string Hex(const std::vector<uint8_t>& bytes) { return Hex(bytes.data(), bytes.size()); }

// Free text (a case's name and about line) without quotes or control bytes to escape.
std::string Quoted(const std::string& text) {
  std::string quoted = "\"";
  for (char ch : text) {
    // The backslash goes in first and the character itself follows from the next test. Control
    // bytes are dropped, not escaped, so a tab between two words joins them.
    if (ch == '"' || ch == '\\') quoted += '\\';
    // Without the cast, bytes from 0x80 up would compare as negative where char is signed and be
    // lost.
    if (static_cast<unsigned char>(ch) >= 0x20) quoted += ch;
  }
  return quoted + "\"";
}

// The value goes in as it stands, so it must already be JSON: text has to come through Hex or
// Quoted first.
std::string Field(const char* name, const std::string& value) {
  return std::string("\"") + name + "\":" + value;
}

std::string Number(long long value) { return std::to_string(value); }

// Every field is written whatever the kind, so a reader must choose by "kind" which of them mean
// something; only "bytes" depends on the kind.
std::string CheckJson(const Case& game_case, const Check& check) {
  std::string json = "{" + Field("kind", Quoted(kCheckKinds[static_cast<size_t>(check.kind)]));
  json += "," + Field("line", Number(check.line)) + "," + Field("row", Number(check.row));
  json += "," + Field("column", Number(check.column));
  json += "," + Field("lastColumn", Number(check.last_column));
  json += "," + Field("text", Hex(check.text)) + "," + Field("attribute", Number(check.attribute));
  json += "," + Field("first", Number(check.first)) + "," + Field("second", Number(check.second));
  json += "," + Field("count", Number(check.count));
  // The expected bytes are worked out from the whole case, not from the check alone, which is why
  // the case is passed in.
  if (check.kind == CheckKind::kBytes) {
    json += "," + Field("bytes", Hex(CaseTable::ExpectedBytes(game_case, check)));
  }
  std::string tones;
  // An empty string so far means the first entry, which takes no comma: two tones give
  // [5,440],[9,880], and the outer brackets are added at the end. No tones give an empty array.
  for (const CaseTable::ToneEntry& tone : check.tones) {
    tones += (tones.empty() ? "[" : ",[") + Number(static_cast<long long>(tone.time_ms)) + "," +
             Number(tone.frequency_hz) + "]";
  }
  return json + "," + Field("tones", "[" + tones + "]") + "}";
}

// Runs the case on the simulated PC up to `checkpoint`, as the simulated PC's own case test
// does, and describes what it shows and leaves.
std::string SimulatedJson(const Case& game_case, const Checkpoint& checkpoint, bool& ok) {
  // Each call has a directory of its own, so files left by one checkpoint's run cannot reach the
  // next.
  const std::string game_directory = TestSupport::MakeScratchDirectory();
  if (game_directory.empty() || !CaseTable::BuildGameDirectory(game_case, game_directory).empty()) {
    fprintf(stderr, "cannot prepare a game directory for case %s\n", game_case.name.c_str());
    // The flag is only ever cleared, so a later success cannot hide this failure. The null keeps
    // the JSON well formed and lets the other cases go on.
    ok = false;
    return "null";
  }
  SimCase::PrepareMachine(game_case, checkpoint.key_count);
  const SimPc::RunEnd end = SimCase::RunProgramIn(game_directory);
  // A reference to the simulator's shared state, not a copy: all that is wanted from it is turned
  // into text before the next checkpoint prepares the machine again.
  const SimPc::State& machine = SimPc::Machine();
  // 80 by 25 cells of two bytes, character and attribute, make 4000 bytes, so 8000 hexadecimal
  // digits.
  std::string json = "{" + Field("screen", Hex(SimPc::VisibleMemory(), 4000));
  json +=
      "," + Field("cursor", "[" + Number(machine.cursor.row) + "," + Number(machine.cursor.column) +
                                "," + Number(machine.cursor.start_line) + "," +
                                Number(machine.cursor.end_line) + "]");
  json += "," + Field("ended", machine.ended ? "true" : "false");
  json += "," + Field("crashed", end.signal_number != 0 ? "true" : "false");
  json += "," + Field("exit", Number(machine.exit_status));
  json += "," + Field("stdout", Hex(std::string(machine.stdout_text, machine.stdout_length)));
  std::vector<uint8_t> profile;
  const bool readable = CaseTable::ReadProfile(game_directory, profile);
  // Null tells a profile that could not be read from an empty one, which gives an empty string.
  json += "," + Field("profile", readable ? Hex(profile) : "null");
  std::string tones;
  for (uint32_t i = 0; i < machine.tone_count; ++i) {
    tones += (tones.empty() ? "[" : ",[") +
             Number(static_cast<long long>(machine.tones[i].time_ms)) + "," +
             Number(machine.tones[i].frequency_hz) + "]";
  }
  json += "," + Field("tones", "[" + tones + "]") + "}";
  // Must come after ReadProfile, which reads from this directory.
  TestSupport::RemoveDirectoryTree(game_directory);
  return json;
}

std::string CaseJson(const Case& game_case, bool& ok) {
  std::string json = "{" + Field("name", Quoted(game_case.name));
  json +=
      "," + Field("about", Quoted(game_case.about)) + "," + Field("line", Number(game_case.line));
  const CaseTable::Profile& profile = game_case.profile;
  json +=
      "," + Field("profile",
                  "{" + Field("kind", Quoted(kProfileKinds[static_cast<size_t>(profile.kind)])) +
                      "," + Field("bytes", Hex(profile.bytes)) + "," +
                      Field("readOnly", profile.read_only ? "true" : "false") + "," +
                      Field("stampSeconds", Number(CaseTable::kProfileStampSeconds)) + "}");
  std::string rows;
  for (const std::string& row : game_case.dos_rows) rows += (rows.empty() ? "" : ",") + Hex(row);
  // Null means the case gives no DOS screen, which an empty list would not say.
  json += "," + Field("dosRows", game_case.dos_screen_given ? "[" + rows + "]" : "null");
  json += "," + Field("dosCursor", "[" + Number(game_case.dos_cursor_row) + "," +
                                       Number(game_case.dos_cursor_column) + "]");
  std::string keys;
  for (const CaseTable::Key& key : game_case.keys) {
    // A key that types a character has the glyph a keyboard would show for it.
    const uint8_t character = static_cast<uint8_t>(key.key_word & 0xFF);
    // The glyph comes from the low byte alone, while "word" keeps both: 0x1E61 is written as word
    // 7777 and glyph 97, the letter a.
    keys += std::string(keys.empty() ? "" : ",") + "{" + Field("name", Quoted(key.name)) + "," +
            Field("word", Number(key.key_word)) + "," +
            Field("glyph", Number(Cp437::ToUnicode(character))) + "," +
            Field("break", key.is_break ? "true" : "false") + "}";
  }
  json += "," + Field("keys", "[" + keys + "]");
  std::string checkpoints;
  for (const Checkpoint& checkpoint : game_case.checkpoints) {
    std::string checks;
    for (const Check& check : checkpoint.checks) {
      checks += (checks.empty() ? "" : ",") + CheckJson(game_case, check);
    }
    // SimulatedJson starts the program afresh for every checkpoint, with that checkpoint's key
    // count, so a case with three checkpoints runs three times.
    checkpoints +=
        std::string(checkpoints.empty() ? "" : ",") + "{" +
        Field("moment",
              Quoted(checkpoint.moment == CaseTable::Moment::kEnded ? "ended" : "waiting")) +
        "," + Field("keys", Number(static_cast<long long>(checkpoint.key_count))) + "," +
        Field("line", Number(checkpoint.line)) + "," + Field("checks", "[" + checks + "]") + "," +
        Field("simulated", SimulatedJson(game_case, checkpoint, ok)) + "}";
  }
  return json + "," + Field("checkpoints", "[" + checkpoints + "]") + "}";
}

// "settings": [[offset, bias], ...], "forced": [[offset, value], ...]
std::string RecordJson() {
  std::string settings;
  for (const Editor::SettingRow& setting : Editor::kSettings) {
    settings += std::string(settings.empty() ? "" : ",") + "[" + std::to_string(setting.offset) +
                "," + std::to_string(setting.bias) + "]";
  }
  std::string forced;
  for (const Editor::ForcedByte& byte : Editor::kForcedBytes) {
    forced += std::string(forced.empty() ? "" : ",") + "[" + std::to_string(byte.offset) + "," +
              std::to_string(byte.value) + "]";
  }
  // Two members without braces around them, since main splices them into its own object.
  return Field("settings", "[" + settings + "]") + "," + Field("forced", "[" + forced + "]");
}

}  // namespace

int main(int argc, char** argv) {
  // Wrong usage exits with 2, every later failure with 1.
  if (argc != 3) {
    fprintf(stderr, "usage: web_cases_export <case file> <output file>\n");
    return 2;
  }
  const CaseTable::LoadResult loaded = CaseTable::LoadCaseFile(argv[1]);
  if (!loaded.error.empty()) {
    fprintf(stderr, "%s\n", loaded.error.c_str());
    return 1;
  }
  // The usual profile file and the record, for the page's own cases.
  CaseTable::Profile usual;
  const std::string usual_error = CaseTable::LoadNamedProfile("usual", usual);
  if (!usual_error.empty()) {
    fprintf(stderr, "%s\n", usual_error.c_str());
    return 1;
  }
  // Shared by all cases: one that cannot be prepared clears it, and the rest are still exported.
  bool ok = true;
  std::string json = "{" + Field("file", Quoted(argv[1])) + "," +
                     Field("usualProfile", Hex(usual.bytes)) + "," + RecordJson() + ",\"cases\":[";
  for (size_t i = 0; i < loaded.cases.size(); ++i) {
    json += (i == 0 ? "" : ",\n") + CaseJson(loaded.cases[i], ok);
  }
  json += "]}\n";
  // Opened only after all cases have run, so a case file that fails to load leaves an earlier
  // output untouched. Binary mode keeps line ends as written on every platform.
  std::ofstream out(argv[2], std::ios::binary);
  out << json;
  // A failed open or write leaves the stream in a failed state that flush does not clear, so this
  // one test covers opening, writing and flushing.
  if (!out.flush()) {
    fprintf(stderr, "cannot write %s\n", argv[2]);
    return 1;
  }
  // The file is written even when a case failed, with null for its simulated part, so only the
  // exit status tells that the export is incomplete.
  return ok ? 0 : 1;
}
