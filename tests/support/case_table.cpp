/*
 * Turns the text of a case table into Case records and sets up on disk the directory a case starts
 * from. LoadCaseFile reads a file and passes its text to ParseCases, which feeds one Parser line
 * by line and then calls Finish; the first error ends the parse and comes back as text with its
 * origin and line. Within a case the set-up lines come first, then keys and checkpoints in the
 * order of the run, with each check attached to the latest checkpoint. BuildGameDirectory lays out
 * the parsed profile before a run, while ReadProfile, ExpectedBytes and CheckStampKept serve the
 * comparison afterwards.
 */
#include "tests/support/case_table.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>

#include "editor/save_record.h"
#include "editor/settings_form.h"
#include "tests/support/game_dir.h"
#include "tests/support/record_layout.h"

namespace CaseTable {
namespace {

// ---- Key names -------------------------------------------------------------------------------

struct NamedKey {
  // Compared whole and with case by LookUpKey, so "esc" is not "Esc".
  const char* name;
  uint16_t key_word;  // scan code << 8 | character code, as INT 16h function 00h returns it
};

// Keys with a name of their own. Letters, digits, Ctrl- and Alt-letters, Code-n and Scan-n
// are formed in LookUpKey.
constexpr NamedKey kNamedKeys[] = {
    {"Esc", 0x011B},       {"Minus", 0x0C2D},      {"Plus", 0x0D2B},     {"Backspace", 0x0E08},
    {"Tab", 0x0F09},       {"Enter", 0x1C0D},      {"Comma", 0x332C},    {"Period", 0x342E},
    {"Slash", 0x352F},     {"Space", 0x3920},      {"F1", 0x3B00},       {"F2", 0x3C00},
    {"F3", 0x3D00},        {"F4", 0x3E00},         {"F5", 0x3F00},       {"F6", 0x4000},
    {"F7", 0x4100},        {"F8", 0x4200},         {"F9", 0x4300},       {"F10", 0x4400},
    {"F11", 0x8500},       {"F12", 0x8600},        {"Home", 0x4700},     {"Up", 0x4800},
    {"PgUp", 0x4900},      {"Left", 0x4B00},       {"Right", 0x4D00},    {"End", 0x4F00},
    {"Down", 0x5000},      {"PgDn", 0x5100},       {"Ins", 0x5200},      {"Del", 0x5300},
    {"Ctrl-Left", 0x7300}, {"Ctrl-Right", 0x7400}, {"Ctrl-End", 0x7500}, {"Ctrl-PgDn", 0x7600},
    {"Ctrl-Home", 0x7700}, {"Ctrl-PgUp", 0x8400},
};

// Scan codes of the letter keys A to Z on the US layout.
constexpr uint8_t kLetterScanCodes[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                          0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                          0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};

// Puts the scan code in the high byte: scan 0x1E with 'a' (0x61) gives 0x1E61.
uint16_t KeyWord(uint8_t scan, uint8_t character) {
  return static_cast<uint16_t>(scan << 8 | character);
}

// Takes an optional minus and decimal digits, nothing else: no plus sign, blanks or hexadecimal.
// `value` is already overwritten when the range test fails, so callers must go by the result.
bool ParseNumber(const std::string& text, long minimum, long maximum, long& value) {
  if (text.empty() || text.size() > 12) return false;
  size_t start = text[0] == '-' ? 1 : 0;
  // A lone "-" has no digits, and strtol would turn it into 0.
  if (start == text.size()) return false;
  for (size_t i = start; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
  }
  value = std::strtol(text.c_str(), nullptr, 10);
  return value >= minimum && value <= maximum;
}

// Exactly two digits, in either case: "3f" becomes 3, then 3 << 4 | 15 = 0x3F. `value` stays
// untouched on failure.
bool ParseHexByte(const std::string& text, uint8_t& value) {
  if (text.size() != 2) return false;
  unsigned result = 0;
  for (char ch : text) {
    result <<= 4;
    if (ch >= '0' && ch <= '9') {
      result |= static_cast<unsigned>(ch - '0');
    } else if (ch >= 'a' && ch <= 'f') {
      result |= static_cast<unsigned>(ch - 'a' + 10);
    } else if (ch >= 'A' && ch <= 'F') {
      result |= static_cast<unsigned>(ch - 'A' + 10);
    } else {
      return false;
    }
  }
  value = static_cast<uint8_t>(result);
  return true;
}

// A case's or a profile file's name: a-z, 0-9 and "-".
bool IsName(const std::string& text) {
  // Blanks, dots and slashes are refused along with the empty text, so a name that
  // NamedProfileLine puts into a path stays one file name inside kProfileDirectory.
  if (text.empty()) return false;
  for (char ch : text) {
    if (!((ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') || ch == '-')) return false;
  }
  return true;
}

// Opened as binary, so carriage returns survive until SplitLine drops them. An empty file is read
// as an empty text and counts as success.
bool ReadText(const std::string& path, std::string& text) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return false;
  std::stringstream contents;
  contents << file.rdbuf();
  text = contents.str();
  return true;
}

// `rest` is written only on a match: "size=512" with the prefix "size=" leaves "512". It may come
// out empty, which the callers' own parsing has to refuse.
bool StartsWith(const std::string& text, const char* prefix, std::string& rest) {
  const size_t length = std::strlen(prefix);
  if (text.compare(0, length, prefix) != 0) return false;
  rest = text.substr(length);
  return true;
}

// ---- Lines and words -------------------------------------------------------------------------

struct Word {
  // The decoded text without its surrounding quotes; \x00 may put a zero byte in it.
  std::string value;
  // Keeps "5" apart from 5: Number and Setting refuse quoted words, while the texts of rows and
  // checks demand them.
  bool quoted = false;
};

// Splits a line at blanks; "..." is one word with \" \\ and \xNN decoded.
bool SplitWords(const std::string& line, std::vector<Word>& words, std::string& error) {
  size_t i = 0;
  while (i < line.size()) {
    if (line[i] == ' ' || line[i] == '\t') {
      ++i;
      continue;
    }
    Word word;
    // Only a quote at the start of a word opens a quoted text. Inside a bare word it is an
    // ordinary character, so ab"c d" splits into ab"c and d".
    if (line[i] != '"') {
      while (i < line.size() && line[i] != ' ' && line[i] != '\t') word.value += line[i++];
      words.push_back(word);
      continue;
    }
    word.quoted = true;
    ++i;
    bool closed = false;
    while (i < line.size()) {
      const char ch = line[i++];
      if (ch == '"') {
        closed = true;
        break;
      }
      if (ch != '\\') {
        word.value += ch;
        continue;
      }
      // A backslash as the line's last character leaves `closed` false and is reported below as an
      // unclosed text.
      if (i >= line.size()) break;
      const char escaped = line[i++];
      if (escaped == '"' || escaped == '\\') {
        word.value += escaped;
      } else if (escaped == 'x' && i + 2 <= line.size()) {
        // Two more characters are known to be there, but one may be the closing quote: \x4" fails
        // here as a bad escape, while \x41 gives 'A'.
        uint8_t byte = 0;
        if (!ParseHexByte(line.substr(i, 2), byte)) {
          error = "bad \\x escape";
          return false;
        }
        word.value += static_cast<char>(byte);
        i += 2;
      } else {
        error = "unknown escape in a quoted text";
        return false;
      }
    }
    if (!closed) {
      error = "unclosed quoted text";
      return false;
    }
    // No blank is needed after the closing quote: "a"b yields the quoted word a and then the bare
    // word b.
    words.push_back(word);
  }
  return true;
}

// ---- The parser ------------------------------------------------------------------------------

class Parser {
 public:
  // `origin` starts every error message, usually as the path of the file being parsed.
  explicit Parser(const std::string& origin) : origin_(origin) {}

  bool ParseLine(const std::string& raw_line, int line_number);
  bool Finish();
  // Not const, so that ParseCases can move the cases out once Finish has succeeded.
  std::vector<Case>& cases() { return cases_; }
  const std::string& error() const { return error_; }

 private:
  // Returns false in every case, so a caller can record the error and give up in one statement:
  // return Fail(...). The message reads origin:line: text.
  bool Fail(const std::string& what) {
    error_ = origin_ + ":" + std::to_string(line_) + ": " + what;
    return false;
  }
  // `what` completes the message "expected ..., got ...". On failure `value` may hold the number
  // that was out of range, so the caller has to return at once.
  bool Number(const Word& word, long minimum, long maximum, long& value, const char* what) {
    if (word.quoted || !ParseNumber(word.value, minimum, maximum, value)) {
      return Fail(std::string("expected ") + what + ", got \"" + word.value + "\"");
    }
    return true;
  }
  // The words of a line; none for a blank line or a comment.
  bool SplitLine(const std::string& raw_line, std::vector<Word>& words) {
    // getline splits at the newline only; without dropping the carriage return, a file with
    // Windows line ends would carry it into the last word of each line.
    std::string line = raw_line;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const size_t first = line.find_first_not_of(" \t");
    // "#" opens a comment only as the first character that is not blank; further along it belongs
    // to a word.
    if (first == std::string::npos || line[first] == '#') return true;
    std::string split_error;
    return SplitWords(line, words, split_error) || Fail(split_error);
  }
  bool FinishCase();
  bool NamedProfileLine(const std::vector<Word>& words);
  bool SetUpLine(const std::vector<Word>& words);
  bool ProfileLine(const std::vector<Word>& words);
  bool PokeLine(const std::vector<Word>& words);
  bool KeysLine(const std::vector<Word>& words);
  bool CheckLine(const std::vector<Word>& words);
  // The readers below get a check whose kind and line CheckLine has set. They fill in the rest,
  // and return false through Fail when the words do not fit.
  bool RowCheck(const std::vector<Word>& words, Check& check);
  bool TextCheck(const std::vector<Word>& words, Check& check);
  bool AttrCheck(const std::vector<Word>& words, Check& check);
  bool PairCheck(const std::vector<Word>& words, Check& check);
  bool CursorCheck(const std::vector<Word>& words, Check& check);
  bool LimitsCheck(const std::vector<Word>& words, Check& check);
  bool BeepsCheck(const std::vector<Word>& words, Check& check);
  bool TonesCheck(const std::vector<Word>& words, Check& check);
  bool ExitCheck(const std::vector<Word>& words, Check& check);
  bool BytesCheck(const std::vector<Word>& words, Check& check);
  bool StampCheck(const std::vector<Word>& words, Check& check);
  bool StdoutCheck(const std::vector<Word>& words, Check& check);

  // One row of the verb table that CheckLine searches. Several verbs may share a kind: "limits"
  // makes kText checks, just as "text" does.
  struct CheckVerb {
    const char* name;
    CheckKind kind;
    bool only_after_end;  // looks at what the run left behind
    // Called on the parser itself as (this->*entry.read)(words, check).
    bool (Parser::*read)(const std::vector<Word>& words, Check& check);
  };
  static const CheckVerb kCheckVerbs[];
  bool ByteChanges(const std::vector<Word>& words, size_t first, std::vector<ByteChange>& changes);
  bool Setting(const Word& word, const Editor::SettingRow*& setting);
  bool Offset(const std::string& word, long& offset);

  // The file named in error messages. NamedProfileLine replaces it, together with line_, while it
  // reads a .profile file.
  std::string origin_;
  std::string error_;
  int line_ = 0;
  std::vector<Case> cases_;
  std::vector<Check> more_checks_;  // a check verb's further checks, after its first
  // The case being filled, null before the first "case" line. It points into cases_, whose growth
  // can move the elements, so it must be set anew after every emplace_back.
  Case* current_ = nullptr;
  // Both flags are reset by each "case" line. This one is set by ProfileLine and guards the second
  // profile line, pokes, keys and checkpoints.
  bool profile_given_ = false;
  // Set by the first "keys", "waiting" or "ended"; from then on set-up lines are refused, since
  // they describe the state before the run.
  bool script_started_ = false;
};

// Picks the handler from the line's first word. The tests run from general to special: "case" may
// come before any case is open, set-up lines need an open case, keys and checkpoints also need a
// profile, and whatever is left must be a check with a checkpoint to belong to.
bool Parser::ParseLine(const std::string& raw_line, int line_number) {
  line_ = line_number;
  std::vector<Word> words;
  if (!SplitLine(raw_line, words)) return false;
  if (words.empty()) return true;
  // The raw line is kept for "about", whose text is taken as written and not from the words. It
  // still has to pass SplitLine above, so a word there that opens with a quote must close it.
  std::string line = raw_line;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  const std::string& verb = words[0].value;

  if (verb == "case") {
    // A new "case" line closes the one before it, so a missing "ended" section is reported at the
    // line of the next case.
    if (current_ != nullptr && !FinishCase()) return false;
    if (words.size() != 2 || words[1].value.empty()) return Fail("case needs one name");
    if (!IsName(words[1].value)) return Fail("case names use a-z, 0-9 and -");
    for (const Case& other : cases_) {
      if (other.name == words[1].value) return Fail("case " + other.name + " appears twice");
    }
    cases_.emplace_back();
    current_ = &cases_.back();
    current_->name = words[1].value;
    current_->line = line_;
    // Every row starts as 80 blanks, so a dos-row line can overwrite the left part and leave the
    // row's length alone.
    current_->dos_rows.assign(25, std::string(80, ' '));
    profile_given_ = false;
    script_started_ = false;
    return true;
  }
  if (current_ == nullptr) return Fail("\"" + verb + "\" before the first case");
  if (verb == "about") {
    // Skips the five letters of "about", then the blanks after them. A further about line replaces
    // the earlier text.
    current_->about = line.substr(line.find("about") + 5);
    const size_t text_start = current_->about.find_first_not_of(" \t");
    current_->about = text_start == std::string::npos ? "" : current_->about.substr(text_start);
    return true;
  }
  if (verb == "profile" || verb == "poke" || verb == "dos-row" || verb == "dos-cursor") {
    if (script_started_) return Fail(verb + " belongs before the first keys line");
    return SetUpLine(words);
  }
  // True once the case's last checkpoint is "ended". No keys or checkpoints may come after it,
  // which keeps "ended" last for FinishCase.
  const bool after_end =
      !current_->checkpoints.empty() && current_->checkpoints.back().moment == Moment::kEnded;
  if (after_end && (verb == "keys" || verb == "waiting" || verb == "ended")) {
    return Fail("nothing but checks may follow \"ended\"");
  }
  if (verb == "keys") {
    if (!profile_given_) return Fail("a profile line must come before the keys");
    script_started_ = true;
    return KeysLine(words);
  }
  if (verb == "waiting" || verb == "ended") {
    if (!profile_given_) return Fail("a profile line must come before " + verb);
    if (words.size() != 1) return Fail(verb + " takes nothing");
    // Set here too, since a checkpoint may come before any keys line: "waiting" with no keys looks
    // at the program before its first key.
    script_started_ = true;
    Checkpoint checkpoint;
    checkpoint.moment = verb == "ended" ? Moment::kEnded : Moment::kWaiting;
    // The number of the case's keys that come before this checkpoint, counted from the start.
    // "keys a b", "waiting", "keys c", "ended" gives key counts 2 and 3.
    checkpoint.key_count = current_->keys.size();
    checkpoint.line = line_;
    current_->checkpoints.push_back(checkpoint);
    return true;
  }
  // Before the first checkpoint a misspelt verb ends up here as well; after it, CheckLine reports
  // the unknown word.
  if (current_->checkpoints.empty()) {
    return Fail("\"" + verb + "\" is no set-up line; checks follow \"waiting\" or \"ended\"");
  }
  return CheckLine(words);
}

// ParseLine lets only four verbs through to here, so what remains after the three tests is
// dos-cursor.
bool Parser::SetUpLine(const std::vector<Word>& words) {
  const std::string& verb = words[0].value;
  if (verb == "profile") return ProfileLine(words);
  if (verb == "poke") return PokeLine(words);
  if (verb == "dos-row") {
    long row = 0;
    if (words.size() != 3 || !words[2].quoted) return Fail("dos-row <row> \"<text>\"");
    if (!Number(words[1], 0, 24, row, "a row 0 to 24")) return false;
    if (words[2].value.size() > 80) return Fail("a row holds 80 characters");
    std::string& target = current_->dos_rows[static_cast<size_t>(row)];
    // Replaces as many characters as the text has, so the row stays 80 long. A text of 5
    // characters changes columns 0 to 4 and leaves whatever an earlier line put in the others.
    target.replace(0, words[2].value.size(), words[2].value);
    current_->dos_screen_given = true;
    return true;
  }
  long row = 0, column = 0;
  if (words.size() != 3) return Fail("dos-cursor <row> <column>");
  if (!Number(words[1], 0, 24, row, "a row 0 to 24")) return false;
  if (!Number(words[2], 0, 79, column, "a column 0 to 79")) return false;
  current_->dos_cursor_row = static_cast<int>(row);
  current_->dos_cursor_column = static_cast<int>(column);
  return true;
}

// Reads a case's own profile line and, called back by NamedProfileLine, the "profile file" line of
// a .profile file with the case's options appended.
bool Parser::ProfileLine(const std::vector<Word>& words) {
  if (profile_given_) return Fail("a case has one profile line");
  if (words.size() < 2) return Fail("profile needs a kind");
  // This must come before profile_given_ is set: NamedProfileLine calls back into this method,
  // which would otherwise refuse the named file's line as a second profile.
  if (words[1].value == "from") return NamedProfileLine(words);
  profile_given_ = true;
  Profile& profile = current_->profile;
  const std::string& kind = words[1].value;
  struct KindName {
    const char* name;
    ProfileKind kind;
  };
  static constexpr KindName kKinds[] = {
      {"missing", ProfileKind::kMissing},
      {"no-userdata", ProfileKind::kNoUserdata},
      {"directory", ProfileKind::kDirectory},
      {"userdata-file", ProfileKind::kUserdataIsFile},
  };
  for (const KindName& entry : kKinds) {
    if (kind != entry.name) continue;
    if (words.size() != 2) return Fail("profile " + kind + " takes nothing more");
    profile.kind = entry.kind;
    return true;
  }
  if (kind != "file") return Fail("unknown profile kind \"" + kind + "\"");
  profile.kind = ProfileKind::kFile;
  // -1 means that no size was given. size=0 is accepted and makes an empty file.
  long size = -1;
  std::string fill = "00";
  // Options may come in any order, and the last of a kind wins. That is how a case overrides a
  // named profile: size=512 from the file followed by size=100 from the case gives 100 bytes.
  for (size_t i = 2; i < words.size(); ++i) {
    std::string rest;
    if (StartsWith(words[i].value, "size=", rest)) {
      // The upper bound is 1 << 20, or 1048576 bytes.
      if (!Number(Word{rest, false}, 0, 1 << 20, size, "a size")) return false;
    } else if (StartsWith(words[i].value, "fill=", rest)) {
      fill = rest;
    } else if (words[i].value == "readonly") {
      profile.read_only = true;
    } else {
      return Fail("unknown profile option \"" + words[i].value + "\"");
    }
  }
  if (size < 0) return Fail("profile file needs size=<bytes>");
  profile.bytes.assign(static_cast<size_t>(size), 0);
  if (fill == "ramp") {
    // Each byte is the low byte of its offset, so the ramp starts again every 256 bytes: offset
    // 255 holds 0xFF, 256 holds 0x00 and 300 holds 0x2C.
    for (size_t i = 0; i < profile.bytes.size(); ++i) profile.bytes[i] = static_cast<uint8_t>(i);
    return true;
  }
  uint8_t value = 0;
  if (!ParseHexByte(fill, value)) return Fail("fill=<hh> or fill=ramp");
  for (uint8_t& byte : profile.bytes) byte = value;
  return true;
}

// profile from <name> [<option> ...]: the set-up lines of tests/cases/<name>.profile, a
// "profile file" line and "poke" lines, with the case's options after the file's own.
bool Parser::NamedProfileLine(const std::vector<Word>& words) {
  if (words.size() < 3 || words[2].quoted || !IsName(words[2].value)) {
    return Fail("profile from <name> [<option> ...]");
  }
  const std::string path = std::string(kProfileDirectory) + "/" + words[2].value + ".profile";
  std::string text;
  if (!ReadText(path, text)) return Fail("no profile file " + path);
  // Errors inside the named file should point into that file, so origin_ and line_ are switched
  // over for the loop. They are put back only on success; after a failure the message is already
  // stored and the parse ends.
  const std::string case_origin = origin_;
  const int case_line = line_;
  origin_ = path;
  std::istringstream lines(text);
  std::string line;
  bool file_given = false;
  // line_ itself is the loop counter, so Fail reports the right line without further help.
  for (line_ = 1; std::getline(lines, line); ++line_) {
    std::vector<Word> named_words;
    if (!SplitLine(line, named_words)) return false;
    if (named_words.empty()) continue;
    const std::string& verb = named_words[0].value;
    // Only the kind "file" is accepted here, and only once. A "profile from" line is refused, so
    // named profiles cannot refer to one another.
    if (verb == "profile" && !file_given && named_words.size() >= 2 &&
        named_words[1].value == "file") {
      // words[0] to words[2] are "profile from <name>"; the case's options start at words[3]. They
      // join before the size is settled, so the pokes that follow are checked against the final
      // size, and a case that shrinks the file can make one of them fail.
      named_words.insert(named_words.end(), words.begin() + 3, words.end());
      if (!ProfileLine(named_words)) return false;
      file_given = true;
    } else if (verb == "poke" && file_given) {
      if (!PokeLine(named_words)) return false;
    } else {
      return Fail("a profile file holds one \"profile file\" line, then \"poke\" lines");
    }
  }
  if (!file_given) return Fail("a profile file needs a \"profile file\" line");
  origin_ = case_origin;
  line_ = case_line;
  return true;
}

// A setting's name (RecordLayout::FindSetting) in place of its row, column or offset.
bool Parser::Setting(const Word& word, const Editor::SettingRow*& setting) {
  size_t index = 0;
  if (word.quoted || !RecordLayout::FindSetting(word.value, index)) {
    return Fail("unknown setting \"" + word.value + "\"");
  }
  // Points into the editor's own table, so the checks take rows, columns, offsets and limits from
  // the same data as the editor.
  setting = &Editor::kSettings[index];
  return true;
}

// An offset inside the initial file: a number, or a setting's name for the setting's byte.
bool Parser::Offset(const std::string& word, long& offset) {
  // For an empty file this is -1, which leaves no valid offset at all.
  const long last = static_cast<long>(current_->profile.bytes.size()) - 1;
  // The first character decides: a digit means a number, anything else a setting's name. An empty
  // word goes to Number for the sake of its message.
  if (word.empty() || (word[0] >= '0' && word[0] <= '9')) {
    return Number(Word{word, false}, 0, last, offset, "an offset inside the file");
  }
  const Editor::SettingRow* setting = nullptr;
  if (!Setting(Word{word, false}, setting)) return false;
  offset = setting->offset;
  return offset <= last || Fail("the byte of " + word + " lies past the file's end");
}

// <offset>=<hh> ..., from words[first] on.
bool Parser::ByteChanges(const std::vector<Word>& words, size_t first,
                         std::vector<ByteChange>& changes) {
  // Changes are appended in the order of the words, and applied in that order later, so the last
  // one wins where an offset is repeated. No words from `first` on is valid and adds nothing.
  for (size_t i = first; i < words.size(); ++i) {
    const std::string& word = words[i].value;
    const size_t equals = word.find('=');
    long offset = 0;
    uint8_t value = 0;
    if (equals == std::string::npos || words[i].quoted) return Fail("expected <offset>=<hh>");
    // The left side may be a setting's name as well as a number. Offset has checked it against the
    // initial file's size, which lets PokeLine and ExpectedBytes index without a test of their
    // own.
    if (!Offset(word.substr(0, equals), offset)) return false;
    if (!ParseHexByte(word.substr(equals + 1), value)) return Fail("expected <offset>=<hh>");
    changes.push_back(ByteChange{static_cast<uint32_t>(offset), value});
  }
  return true;
}

bool Parser::PokeLine(const std::vector<Word>& words) {
  if (!profile_given_ || current_->profile.kind != ProfileKind::kFile) {
    return Fail("poke needs a profile file line before it");
  }
  // Collected first and applied only when every word of the line has parsed.
  std::vector<ByteChange> changes;
  if (!ByteChanges(words, 1, changes)) return false;
  for (const ByteChange& change : changes) current_->profile.bytes[change.offset] = change.value;
  return true;
}

// Appends to the case's keys, so several keys lines make one sequence. Down*3 adds the key Down
// three times.
bool Parser::KeysLine(const std::vector<Word>& words) {
  for (size_t i = 1; i < words.size(); ++i) {
    if (words[i].quoted) return Fail("key names are not quoted");
    std::string name = words[i].value;
    long repeat = 1;
    const size_t star = name.rfind('*');
    // A star in first place is no repeat sign; such a word goes to LookUpKey whole.
    if (star != std::string::npos && star > 0) {
      if (!Number(Word{name.substr(star + 1), false}, 1, 1000, repeat, "a repeat count")) {
        return false;
      }
      name = name.substr(0, star);
    }
    Key key;
    if (!LookUpKey(name, key)) return Fail("unknown key \"" + name + "\"");
    for (long n = 0; n < repeat; ++n) current_->keys.push_back(key);
  }
  return true;
}

// The check verbs: the kind of check each makes, whether it looks only at the end of the run,
// and the reader of its words.
const Parser::CheckVerb Parser::kCheckVerbs[] = {
    {"row", CheckKind::kRow, false, &Parser::RowCheck},
    {"text", CheckKind::kText, false, &Parser::TextCheck},
    {"attr", CheckKind::kAttr, false, &Parser::AttrCheck},
    {"cursor", CheckKind::kCursor, false, &Parser::CursorCheck},
    {"limits", CheckKind::kText, false, &Parser::LimitsCheck},
    {"shape", CheckKind::kShape, false, &Parser::PairCheck},
    {"beeps", CheckKind::kBeeps, false, &Parser::BeepsCheck},
    {"tones", CheckKind::kTones, false, &Parser::TonesCheck},
    {"exit", CheckKind::kExit, true, &Parser::ExitCheck},
    {"bytes", CheckKind::kBytes, true, &Parser::BytesCheck},
    {"stamp", CheckKind::kStamp, true, &Parser::StampCheck},
    {"stdout", CheckKind::kStdout, true, &Parser::StdoutCheck},
};

bool Parser::CheckLine(const std::vector<Word>& words) {
  const std::string& verb = words[0].value;
  for (const CheckVerb& entry : kCheckVerbs) {
    if (verb != entry.name) continue;
    // ParseLine calls this method only when there is at least one checkpoint, so back() is valid
    // here.
    const bool ended = current_->checkpoints.back().moment == Moment::kEnded;
    if (entry.only_after_end && !ended) return Fail(verb + " is checked only after \"ended\"");
    Check check;
    check.kind = entry.kind;
    check.line = line_;
    // Only LimitsCheck fills this list; without the clear, its second check would be added again
    // by the next check line.
    more_checks_.clear();
    if (!(this->*entry.read)(words, check)) return false;
    std::vector<Check>& checks = current_->checkpoints.back().checks;
    // The further checks go right after the first one, all on the same checkpoint and from the
    // same line of the table.
    checks.push_back(check);
    checks.insert(checks.end(), more_checks_.begin(), more_checks_.end());
    return true;
  }
  return Fail("unknown line \"" + verb + "\"");
}

// The text is stored as written; a shorter one is not padded to 80 characters here.
bool Parser::RowCheck(const std::vector<Word>& words, Check& check) {
  long row = 0;
  if (words.size() != 3 || !words[2].quoted) return Fail("row <row> \"<text>\"");
  if (!Number(words[1], 0, 24, row, "a row 0 to 24")) return false;
  if (words[2].value.size() > 80) return Fail("a row holds 80 characters");
  check.row = static_cast<int>(row);
  check.text = words[2].value;
  return true;
}

// text <row> <column> "<text>", or text <setting> "<text>" from the setting's value column.
bool Parser::TextCheck(const std::vector<Word>& words, Check& check) {
  long row = 0, column = 0;
  // Three words with the text last is the form with a setting's name; the form with row and column
  // has four.
  if (words.size() == 3 && words[2].quoted) {
    const Editor::SettingRow* setting = nullptr;
    if (!Setting(words[1], setting)) return false;
    row = setting->row;
    column = setting->value_column;
  } else if (words.size() != 4 || !words[3].quoted) {
    return Fail("text <row> <column> \"<text>\" | text <setting> \"<text>\"");
  } else if (!Number(words[1], 0, 24, row, "a row 0 to 24") ||
             !Number(words[2], 0, 79, column, "a column 0 to 79")) {
    return false;
  }
  const std::string& text = words.back().value;
  // Column 70 leaves room for 10 characters, which end in column 79; an eleventh fails. An empty
  // text is refused because it would check nothing.
  if (text.empty() || column + static_cast<long>(text.size()) > 80) {
    return Fail("the text must end by column 79");
  }
  check.row = static_cast<int>(row);
  check.column = static_cast<int>(column);
  check.text = text;
  return true;
}

bool Parser::AttrCheck(const std::vector<Word>& words, Check& check) {
  long row = 0, column = 0, last = 0;
  if (words.size() != 4) return Fail("attr <row> <first>[-<last>] <hh>");
  if (!Number(words[1], 0, 24, row, "a row 0 to 24")) return false;
  const std::string& span = words[2].value;
  const size_t dash = span.find('-');
  // Without a dash, find gives npos and substr returns the whole span, so "30" and "30-41" both
  // start with column 30.
  if (!Number(Word{span.substr(0, dash), false}, 0, 79, column, "a column 0 to 79")) return false;
  // A single column is a span that ends where it starts. With a dash the last column may not be
  // below the first, so "41-30" fails.
  last = column;
  if (dash != std::string::npos &&
      !Number(Word{span.substr(dash + 1), false}, column, 79, last, "a last column")) {
    return false;
  }
  if (!ParseHexByte(words[3].value, check.attribute)) return Fail("an attribute is <hh>");
  check.row = static_cast<int>(row);
  check.column = static_cast<int>(column);
  check.last_column = static_cast<int>(last);
  return true;
}

// cursor <row> <column>, shape <start> <end>.
bool Parser::PairCheck(const std::vector<Word>& words, Check& check) {
  // Keeps the numbers in order: "shape 6 7" stores 6 as first and 7 as second.
  long first = 0, second = 0;
  if (words.size() != 3) return Fail(words[0].value + " takes two numbers");
  if (!Number(words[1], 0, 255, first, "a number 0 to 255")) return false;
  if (!Number(words[2], 0, 255, second, "a number 0 to 255")) return false;
  check.first = static_cast<int>(first);
  check.second = static_cast<int>(second);
  return true;
}

// cursor <row> <column>, or cursor <setting> <n>: n cells right of the setting's value column.
bool Parser::CursorCheck(const std::vector<Word>& words, Check& check) {
  // A wrong number of words, a quoted word or a leading digit goes to PairCheck, which reads the
  // plain numbers or reports the error.
  if (words.size() != 3 || words[1].quoted || words[1].value.empty() ||
      (words[1].value[0] >= '0' && words[1].value[0] <= '9')) {
    return PairCheck(words, check);
  }
  const Editor::SettingRow* setting = nullptr;
  long cells = 0;
  if (!Setting(words[1], setting)) return false;
  // The cell has to stay within the 80 columns: with a value column of 40, n may be 0 to 39.
  if (!Number(words[2], 0, 79 - long{setting->value_column}, cells, "cells within the row")) {
    return false;
  }
  check.first = setting->row;
  check.second = static_cast<int>(setting->value_column + cells);
  return true;
}

// limits <setting>: the limits panel shows the setting's lower and higher limit, each in its
// cleared span.
bool Parser::LimitsCheck(const std::vector<Word>& words, Check& check) {
  const Editor::SettingRow* setting = nullptr;
  if (words.size() != 2) return Fail("limits <setting>");
  if (!Setting(words[1], setting)) return false;
  // Pads the number with blanks to the width of the panel's field, so digits left over from a
  // longer limit would show as a difference. With a width of 5, -20 would become "-20" and two
  // blanks. The max keeps a longer number from being cut off.
  const auto limit_text = [](int32_t limit) {
    std::string text = std::to_string(limit);
    text.resize(std::max<size_t>(text.size(), Editor::kLimitWidth), ' ');
    return text;
  };
  check.row = Editor::kLowerLimitRow;
  check.column = Editor::kLimitColumn;
  check.text = limit_text(setting->lower);
  // Copied only now, so that kind, line and column carry over; just the row and the text differ.
  // CheckLine adds this second check after the first.
  Check higher = check;
  higher.row = Editor::kHigherLimitRow;
  higher.text = limit_text(setting->upper);
  more_checks_.push_back(higher);
  return true;
}

bool Parser::BeepsCheck(const std::vector<Word>& words, Check& check) {
  long count = 0;
  if (words.size() != 2) return Fail("beeps <count>");
  if (!Number(words[1], 0, 100000, count, "a beep count")) return false;
  check.count = static_cast<int>(count);
  return true;
}

// Each word is one entry, time before frequency: 120:440 is 440 Hz at 120 ms. "tones" with no
// words after it is accepted and leaves the list empty.
bool Parser::TonesCheck(const std::vector<Word>& words, Check& check) {
  for (size_t i = 1; i < words.size(); ++i) {
    const size_t colon = words[i].value.find(':');
    long time = 0, frequency = 0;
    if (colon == std::string::npos) return Fail("tones <ms>:<hz> ...");
    // The upper bound on the frequency is what fits the uint16_t of a ToneEntry.
    if (!Number(Word{words[i].value.substr(0, colon), false}, 0, 100000000, time, "ms") ||
        !Number(Word{words[i].value.substr(colon + 1), false}, 0, 65535, frequency, "Hz")) {
      return false;
    }
    check.tones.push_back(ToneEntry{static_cast<uint64_t>(time), static_cast<uint16_t>(frequency)});
  }
  return true;
}

bool Parser::ExitCheck(const std::vector<Word>& words, Check& check) {
  long status = 0;
  if (words.size() != 2) return Fail("exit <status>");
  if (!Number(words[1], 0, 255, status, "a status 0 to 255")) return false;
  // The exit status shares the `count` field with the beep count; the check's kind tells which one
  // it is.
  check.count = static_cast<int>(status);
  return true;
}

bool Parser::BytesCheck(const std::vector<Word>& words, Check& check) {
  if (current_->profile.kind != ProfileKind::kFile) return Fail("bytes needs a profile file");
  // An empty list of changes stands for "unchanged": ExpectedBytes then returns the initial bytes
  // as they are.
  if (words.size() == 2 && words[1].value == "unchanged") return true;
  if (words.size() < 2) {
    return Fail("bytes unchanged | bytes saved [<offset>=<hh> ...] | bytes <offset>=<hh> ...");
  }
  // A quoted "saved" is not the keyword; it goes to ByteChanges, which refuses quoted words.
  if (words[1].value != "saved" || words[1].quoted)
    return ByteChanges(words, 1, check.byte_changes);
  // What every save forces, then the case's own bytes.
  const size_t size = current_->profile.bytes.size();
  // The forced bytes go in first, so the case's own changes win where both name the same offset.
  for (const Editor::ForcedByte& forced : Editor::kForcedBytes) {
    // Refused while parsing, because ExpectedBytes uses the offset as an index into a copy of the
    // initial file.
    if (static_cast<size_t>(forced.offset) >= size) {
      return Fail("bytes saved needs a file that holds the forced byte at " +
                  std::to_string(forced.offset));
    }
    check.byte_changes.push_back(ByteChange{static_cast<uint32_t>(forced.offset), forced.value});
  }
  return ByteChanges(words, 2, check.byte_changes);
}

// Stores nothing in the check: the expected stamp is the constant that BuildGameDirectory sets and
// CheckStampKept compares with.
bool Parser::StampCheck(const std::vector<Word>& words, Check&) {
  if (words.size() != 2 || words[1].value != "kept") return Fail("stamp kept");
  if (current_->profile.kind != ProfileKind::kFile) return Fail("stamp needs a profile file");
  return true;
}

// The text is kept with its escapes decoded and may be empty.
bool Parser::StdoutCheck(const std::vector<Word>& words, Check& check) {
  if (words.size() != 2 || !words[1].quoted) return Fail("stdout \"<text>\"");
  check.text = words[1].value;
  return true;
}

// Called for each case once its last line has been read, by the next "case" line or by Finish.
// ParseLine lets only checks follow "ended" in the script, so looking at the last checkpoint is
// enough.
bool Parser::FinishCase() {
  if (!profile_given_) return Fail("case " + current_->name + " has no profile line");
  if (current_->checkpoints.empty() || current_->checkpoints.back().moment != Moment::kEnded) {
    return Fail("case " + current_->name + " does not end with an \"ended\" section");
  }
  return true;
}

bool Parser::Finish() {
  if (current_ != nullptr) {
    // Moves past the last line, so the message about an unfinished case points to where the
    // missing line belongs.
    ++line_;
    return FinishCase();
  }
  // A text without any case is no error here; ParseCases reports it.
  return true;
}

}  // namespace

// Tries the fixed names first, then single letters and digits, then the patterns with a prefix.
// `key` is reset at the start, so after a failure it holds only the name.
bool LookUpKey(const std::string& name, Key& key) {
  key = Key{};
  key.name = name;
  // Break carries no key word; is_break is what marks it.
  if (name == "Break") {
    key.is_break = true;
    return true;
  }
  for (const NamedKey& named : kNamedKeys) {
    if (name == named.name) {
      key.key_word = named.key_word;
      return true;
    }
  }
  if (name.size() == 1) {
    const char ch = name[0];
    const uint8_t code = static_cast<uint8_t>(ch);
    // The digits 1 to 9 have the scan codes 0x02 to 0x0A in a row: '5' gives 0x02 + 4 = 0x06 and
    // the word 0x0635.
    if (ch >= '1' && ch <= '9') {
      key.key_word = KeyWord(static_cast<uint8_t>(0x02 + (ch - '1')), code);
      return true;
    }
    // 0 needs a case of its own, because its key comes after 9 on the keyboard and not before 1.
    if (ch == '0') {
      key.key_word = KeyWord(0x0B, code);
      return true;
    }
    if (ch >= 'a' && ch <= 'z') {
      key.key_word = KeyWord(kLetterScanCodes[ch - 'a'], code);
      return true;
    }
    // A capital has the scan code of its small letter and differs only in the character: 'a' is
    // 0x1E61, 'A' is 0x1E41.
    if (ch >= 'A' && ch <= 'Z') {
      key.key_word = KeyWord(kLetterScanCodes[ch - 'A'], code);
      return true;
    }
    // Punctuation cannot be given as itself; it has names such as Comma and Slash in kNamedKeys.
    return false;
  }
  std::string rest;
  if ((StartsWith(name, "Ctrl-", rest) || StartsWith(name, "Alt-", rest)) && rest.size() == 1 &&
      rest[0] >= 'A' && rest[0] <= 'Z') {
    // The letter must be a capital in the name. Ctrl-C has scan code 0x2E and character 3, giving
    // 0x2E03; Alt-C has the same scan code and character 0, giving 0x2E00.
    const uint8_t scan = kLetterScanCodes[rest[0] - 'A'];
    const bool control = name[0] == 'C';
    key.key_word = KeyWord(scan, control ? static_cast<uint8_t>(rest[0] - 'A' + 1) : 0);
    return true;
  }
  long value = 0;
  // A character without a scan code, so Code-65 is 0x0041. Zero is left out here; the word 0x0000
  // is written Scan-0.
  if (StartsWith(name, "Code-", rest) && ParseNumber(rest, 1, 255, value)) {
    key.key_word = KeyWord(0, static_cast<uint8_t>(value));
    return true;
  }
  // A scan code without a character: Scan-59 is 0x3B00, the same word as F1.
  if (StartsWith(name, "Scan-", rest) && ParseNumber(rest, 0, 255, value)) {
    key.key_word = KeyWord(static_cast<uint8_t>(value), 0);
    return true;
  }
  return false;
}

// Stops at the first error and returns it without any of the cases parsed so far. Callers tell
// success by an empty `error`; a text with no case in it counts as an error too.
LoadResult ParseCases(const std::string& text, const std::string& origin) {
  Parser parser(origin);
  LoadResult result;
  std::istringstream lines(text);
  std::string line;
  int number = 0;
  while (std::getline(lines, line)) {
    if (!parser.ParseLine(line, ++number)) {
      result.error = parser.error();
      return result;
    }
  }
  if (!parser.Finish()) {
    result.error = parser.error();
    return result;
  }
  result.cases = std::move(parser.cases());
  if (result.cases.empty()) result.error = origin + ": no cases";
  return result;
}

LoadResult LoadCaseFile(const std::string& path) {
  std::string text;
  if (!ReadText(path, text)) {
    LoadResult result;
    result.error = path + ": cannot be read";
    return result;
  }
  return ParseCases(text, path);
}

// Wraps the name in the smallest case the parser accepts, so a profile loaded on its own follows
// the same rules as one used in a table. Returns the error text, or an empty one on success;
// `profile` is changed only then.
std::string LoadNamedProfile(const std::string& name, Profile& profile) {
  const LoadResult loaded =
      ParseCases("case named\nprofile from " + name + "\nended\n", name + ".profile");
  if (!loaded.error.empty()) return loaded.error;
  profile = loaded.cases[0].profile;
  return "";
}

// Writes bytes outside 32 to 126 in the \xNN form that SplitWords reads, so a tab becomes \x09.
// The backslash is escaped as \x5C, which keeps it apart from the start of an escape.
std::string Printable(const std::string& bytes) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (char ch : bytes) {
    // Made unsigned first: where char is signed, bytes from 0x80 up would be negative and would
    // index kHex out of range.
    const uint8_t byte = static_cast<uint8_t>(ch);
    if (byte >= 32 && byte < 127 && byte != '\\') {
      out += ch;
    } else {
      out += "\\x";
      out += kHex[byte >> 4];
      out += kHex[byte & 15];
    }
  }
  return out;
}

// ---- The game directory ----------------------------------------------------------------------

std::string BuildGameDirectory(const Case& game_case, const std::string& game_directory) {
  // Returns an empty text on success and otherwise what went wrong. Only the kind kFile reaches
  // the steps after the switch; the others leave the profile file absent or put something else in
  // its way.
  const Profile& profile = game_case.profile;
  const std::string userdata = game_directory + "/" + TestSupport::kUserdataDirectory;
  const std::string file = game_directory + "/" + TestSupport::kProfileFile;
  switch (profile.kind) {
    case ProfileKind::kNoUserdata:
      return "";
    // A plain file takes the place of the directory, so no profile file can exist below it.
    case ProfileKind::kUserdataIsFile:
      return TestSupport::WriteWholeFile(userdata,
                                         std::vector<uint8_t>(RecordLayout::kSmallestFile, 0));
    case ProfileKind::kMissing:
      return TestSupport::MakeDirectoryAt(userdata);
    // Here the directory has the profile file's own name.
    case ProfileKind::kDirectory: {
      std::string error = TestSupport::MakeDirectoryAt(userdata);
      return error.empty() ? TestSupport::MakeDirectoryAt(file) : error;
    }
    case ProfileKind::kFile:
      break;
  }
  // Each step runs only while no error has come up. The stamp is set after the writing, which
  // would change it, and the file becomes read-only last, once it needs no more writing; chmod
  // leaves the modification time alone.
  std::string error = TestSupport::MakeDirectoryAt(userdata);
  if (error.empty()) error = TestSupport::WriteWholeFile(file, profile.bytes);
  if (error.empty()) error = TestSupport::SetModificationTimeOf(file, {kProfileStampSeconds, 0});
  if (!error.empty()) return error;
  if (profile.read_only && chmod(file.c_str(), 0444) != 0)
    return "cannot make " + file + " read-only";
  return "";
}

// Reads from the same path that BuildGameDirectory writes to.
bool ReadProfile(const std::string& game_directory, std::vector<uint8_t>& bytes) {
  return TestSupport::ReadWholeFile(game_directory + "/" + TestSupport::kProfileFile, bytes);
}

// The initial bytes with the check's changes applied in order. The size stays that of the initial
// file, and each offset was checked against it while parsing.
std::vector<uint8_t> ExpectedBytes(const Case& game_case, const Check& check) {
  std::vector<uint8_t> bytes = game_case.profile.bytes;
  for (const ByteChange& change : check.byte_changes) bytes[change.offset] = change.value;
  return bytes;
}

std::string CheckStampKept(const std::string& game_directory) {
  const TestSupport::FileTime time =
      TestSupport::ModificationTimeOf(game_directory + "/" + TestSupport::kProfileFile);
  // Negative seconds are taken to mean that there is no file to ask.
  if (time.seconds < 0) return "the profile file is gone";
  // The nanoseconds count as well: BuildGameDirectory sets them to 0, so a different fraction
  // shows even when the seconds agree.
  if (time != TestSupport::FileTime{kProfileStampSeconds, 0}) {
    return "the profile file's stamp is now " + std::to_string(time.seconds) + "." +
           std::to_string(time.nanoseconds) + ", was " + std::to_string(kProfileStampSeconds);
  }
  return "";
}

}  // namespace CaseTable
