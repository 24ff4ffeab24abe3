/*
 * Answers --list, --json, --get and --set. Parse turns argv into a Request and judges the key and
 * the values; Run then opens the save file, prints or changes its settings and closes it. Neither
 * prints directly: both add to two fixed buffers, g_out and g_err, which the caller writes out
 * afterwards. Parse empties the buffers, so it comes first, and Run relies on a Request that Parse
 * accepted. The Request points into argv, which must outlive it.
 */
#include "platform/shared/command_line/settings_commands.h"

#include <string.h>

#include "common/short_text.h"
#include "editor/editor.h"
#include "editor/profile_session.h"
#include "editor/setting_names.h"
#include "numfield/field_text.h"

namespace SettingsCommands {
namespace {

Output g_out;
Output g_err;

// What does not fit is dropped; the NUL after the text always fits.
void Append(Output& output, const char* text, size_t length) {
  // length stays at most one less than the buffer's size, so this cannot wrap below zero. Once the
  // buffer is full, room is 0 and further calls change nothing.
  const size_t room = sizeof output.text - 1 - output.length;
  if (length > room) length = room;
  memcpy(output.text + output.length, text, length);
  output.length += length;
  output.text[output.length] = '\0';
}

void Clear(Output& output) {
  output.length = 0;
  output.text[0] = '\0';
}

void Append(Output& output, const char* text) { Append(output, text, strlen(text)); }

void Append(Output& output, const ShortText& text) {
  Append(output, reinterpret_cast<const char*>(text.chars), text.length);
}

void AppendNumber(Output& output, int32_t value) {
  ShortText digits;
  Text::FormatDecimal(value, digits);
  Append(output, digits);
}

// `text` right-aligned in `width` columns.
void AppendRight(Output& output, const ShortText& text, uint8_t width) {
  // A text wider than the column is written whole and pushes the rest of the line to the right.
  // With width 5, "42" gets three blanks before it.
  for (uint8_t blank = text.length; blank < width; ++blank) Append(output, " ", 1);
  Append(output, text);
}

void AppendNumberRight(Output& output, int32_t value, uint8_t width) {
  ShortText digits;
  Text::FormatDecimal(value, digits);
  AppendRight(output, digits, width);
}

// A line of refusal: "bmedit: " and the pieces.
void Refuse(const char* first, const char* second = "", const char* third = "",
            const char* fourth = "") {
  Append(g_err, "bmedit: ");
  Append(g_err, first);
  Append(g_err, second);
  Append(g_err, third);
  Append(g_err, fourth);
  Append(g_err, "\n");
}

constexpr const char* kSuggestion = "; try 'bmedit --help'";

// ---- The command line ----------------------------------------------------------------------

struct Spelling {
  const char* name;
  Command command;
  bool takes_value;  // the next argument, or the text after "="
};

constexpr Spelling kSpellings[] = {
    {"list", Command::kList, false},
    {"json", Command::kJson, false},
    {"get", Command::kGet, true},
    {"set", Command::kSet, true},
};

// Only the ASCII letters change, whatever the locale: 'A' is 65 and becomes 97, 'a'.
char Lower(char ch) { return ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch + 32) : ch; }

// The spelling that `argument` is ("--list", "/LIST", "--get=mission"), and where its value
// starts in it after "=" (nullptr when none is given there).
const Spelling* SpellingOf(const char* argument, bool slash_forms, const char*& inline_value) {
  // Dashes need the exact lower-case name, while a slash form takes any letter case. "/LIST" is
  // found where slash forms are on, but "--LIST" is not.
  const bool dashes = argument[0] == '-' && argument[1] == '-';
  const bool slash = slash_forms && argument[0] == '/';
  if (!dashes && !slash) return nullptr;
  const char* name = argument + (dashes ? 2 : 1);
  for (const Spelling& spelling : kSpellings) {
    size_t i = 0;
    // The argument's NUL matches no letter of a name, so a shorter argument stops the loop at its
    // own end and is never read past it.
    while (spelling.name[i] != '\0' && (slash ? Lower(name[i]) : name[i]) == spelling.name[i]) {
      ++i;
    }
    // The whole name must have matched, and what follows it decides. "--get=mission" stops at '='
    // with i at 3, and its value starts at "mission". "--list=x" and "--listing" match nothing, as
    // list takes no value.
    if (spelling.name[i] != '\0') continue;
    if (name[i] == '\0') {
      inline_value = nullptr;
      return &spelling;
    }
    if (name[i] == '=' && spelling.takes_value) {
      inline_value = name + i + 1;
      return &spelling;
    }
  }
  return nullptr;
}

// A lone "-" or "/" counts as a directory. With slash forms, a further separator also makes it a
// path: "/LIST" is an option, "/games/moor" is not.
bool IsOption(const char* argument, bool slash_forms) {
  if (argument[0] == '-' && argument[1] != '\0') return true;
  return slash_forms && argument[0] == '/' && argument[1] != '\0' &&
         strchr(argument + 1, '/') == nullptr && strchr(argument + 1, '\\') == nullptr;
}

// The keys, for a refusal that names an unknown one.
void AppendKeys(Output& output) {
  for (uint8_t index = 0; index < Editor::kSettingCount; ++index) {
    ShortText key;
    Editor::ShortKey(index, key);
    Append(output, index == 0 ? "" : ", ");
    Append(output, key);
  }
}

// The setting that `name` names, or kSettingCount after its refusal.
uint8_t FindOrRefuse(const char* name, size_t length) {
  // The length is checked before the cast, which would otherwise wrap: a name of 260 bytes would
  // be looked up by its first 4.
  const uint8_t index = length <= 255 ? Editor::FindSetting(reinterpret_cast<const uint8_t*>(name),
                                                            static_cast<uint8_t>(length))
                                      : Editor::kSettingCount;
  if (index == Editor::kSettingCount) {
    Append(g_err, "bmedit: no setting is called '");
    Append(g_err, name, length);
    Append(g_err, "'; the keys are ");
    AppendKeys(g_err);
    Append(g_err, "\n");
  }
  return index;
}

// Whether `assignment` is KEY=VALUE with a key that names a setting and a value that the
// form's field takes; its index and value when it is. A refusal names the setting and its
// limits.
bool ReadAssignment(const char* assignment, uint8_t& index, int32_t& value) {
  // The first '=' divides key and value, so in "mission=3=4" the value's text is "3=4". An '=' at
  // the very start leaves no key and is refused.
  const char* equals = strchr(assignment, '=');
  if (equals == nullptr || equals == assignment) {
    Refuse("--set takes KEY=VALUE, not '", assignment, "'", kSuggestion);
    return false;
  }
  index = FindOrRefuse(assignment, static_cast<size_t>(equals - assignment));
  if (index == Editor::kSettingCount) return false;
  const char* typed = equals + 1;
  const size_t typed_length = strlen(typed);
  ShortText text{};
  // Cut to 255 bytes so that the copy fits the ShortText. The cut text is never judged: the check
  // below refuses by the full length first.
  text.length = static_cast<uint8_t>(typed_length > 255 ? 255 : typed_length);
  memcpy(text.chars, typed, text.length);
  const Editor::SettingRow& row = Editor::kSettings[index];
  const NumField::TypedCheck check =
      typed_length > 255 ? NumField::kTooWide
                         : NumField::CheckTypedText(text, row.width, row.lower, row.upper, value);
  if (check == NumField::kAccepted) return true;
  ShortText name;
  Editor::SettingName(index, name);
  Append(g_err, "bmedit: ");
  Append(g_err, name);
  Append(g_err, " takes a whole number from ");
  AppendNumber(g_err, row.lower);
  Append(g_err, " to ");
  AppendNumber(g_err, row.upper);
  Append(g_err, " (at most ");
  AppendNumber(g_err, row.width);
  Append(g_err, row.width == 1 ? " character" : " characters");
  Append(g_err, " in its field), not '");
  Append(g_err, typed);
  Append(g_err, "'\n");
  return false;
}

// Settles the one command of the run. --list and --json together, in either order, give JSON.
// --set may be repeated to add assignments, but a second --get is refused, since the Request has
// room for one key.
bool Choose(Request& request, Command command, const char* argument) {
  const bool same = request.command == command;
  const bool json_with_list = (request.command == Command::kList && command == Command::kJson) ||
                              (request.command == Command::kJson && command == Command::kList);
  if (request.command != Command::kNone && !same && !json_with_list) {
    Refuse("one of --list, --json, --get and --set at a time, not also '", argument, "'",
           kSuggestion);
    return false;
  }
  if (same && command == Command::kGet) {
    Refuse("--get takes one KEY", kSuggestion);
    return false;
  }
  request.command = json_with_list ? Command::kJson : command;
  return true;
}

// ---- The answers ---------------------------------------------------------------------------

// A JSON string: the text in quotes, with what JSON must escape escaped. Bytes that are no
// UTF-8 (a POSIX name may hold any) become U+FFFD, so that the answer stays valid JSON.
void AppendJsonString(Output& output, const char* text) {
  Append(output, "\"");
  const auto* bytes = reinterpret_cast<const uint8_t*>(text);
  for (size_t i = 0; bytes[i] != 0;) {
    const uint8_t byte = bytes[i];
    if (byte == '"' || byte == '\\') {
      const char escaped[2] = {'\\', static_cast<char>(byte)};
      Append(output, escaped, 2);
      ++i;
    } else if (byte < 0x20) {
      constexpr char kHex[] = "0123456789abcdef";
      const char escaped[6] = {'\\', 'u', '0', '0', kHex[byte >> 4], kHex[byte & 15]};
      Append(output, escaped, 6);
      ++i;
    } else if (byte < 0x80) {
      Append(output, text + i, 1);
      ++i;
    } else {
      // The sequence's length from its lead byte; overlong forms and surrogates are refused.
      size_t length = byte >= 0xC2 && byte <= 0xDF   ? 2
                      : byte >= 0xE0 && byte <= 0xEF ? 3
                      : byte >= 0xF0 && byte <= 0xF4 ? 4
                                                     : 0;
      // Setting length to 0 also ends this loop, so the first byte that does not continue the
      // sequence is the last one read. The text's NUL is such a byte, which keeps the reads inside
      // a text that ends in mid-sequence.
      for (size_t k = 1; k < length; ++k) {
        if ((bytes[i + k] & 0xC0) != 0x80) length = 0;
      }
      // After E0, a second byte below A0 would be an overlong form; after ED, one from A0 up would
      // be a surrogate.
      if (length == 3 &&
          ((byte == 0xE0 && bytes[i + 1] < 0xA0) || (byte == 0xED && bytes[i + 1] >= 0xA0))) {
        length = 0;
      }
      // After F0, a second byte below 90 is overlong; after F4, one from 90 up lies beyond
      // U+10FFFF, the last code point.
      if (length == 4 &&
          ((byte == 0xF0 && bytes[i + 1] < 0x90) || (byte == 0xF4 && bytes[i + 1] >= 0x90))) {
        length = 0;
      }
      if (length == 0) {
        Append(output, "\\ufffd");
        // Only one byte is passed over, so reading resumes at the next one and a good character
        // after a broken sequence survives. E2 82 41 gives two replacements and then "A".
        ++i;
      } else {
        Append(output, text + i, length);
        i += length;
      }
    }
  }
  Append(output, "\"");
}

void AppendJsonText(Output& output, const ShortText& text) {
  // A ShortText has a length and no NUL, and AppendJsonString needs one. Its 255 bytes at most and
  // the NUL fit exactly.
  char terminated[256];
  memcpy(terminated, text.chars, text.length);
  terminated[text.length] = '\0';
  AppendJsonString(output, terminated);
}

// The list's columns: the label as the form draws it, the value, the limits.
constexpr uint8_t kLabelColumns = 28;
constexpr uint8_t kValueColumns = 5;
constexpr uint8_t kLimitColumns = 3;

// One setting a line, as the form would load it: its label, the value, its limits, and a note
// where the form's field would show or take it otherwise.
void List(const Editor::SettingValues& settings) {
  for (uint8_t index = 0; index < Editor::kSettingCount; ++index) {
    const Editor::SettingRow& row = Editor::kSettings[index];
    const int32_t value = settings.values[index];
    const ShortText label = Editor::ToShortText(row.label);
    Append(g_out, label);
    for (uint8_t blank = label.length; blank < kLabelColumns; ++blank) Append(g_out, " ", 1);
    AppendNumberRight(g_out, value, kValueColumns);
    Append(g_out, "  ");
    AppendNumberRight(g_out, row.lower, kLimitColumns);
    Append(g_out, " to ");
    AppendNumberRight(g_out, row.upper, kLimitColumns);
    const bool outside = value < row.lower || value > row.upper;
    const int32_t entered = NumField::EnteredValue(value, row.width);
    if (outside) Append(g_out, "  out of limits");
    if (entered != value) {
      // Keeps two blanks before a note that stands alone, and joins two notes as "  out of limits;
      // field takes 99" when the entered value is 99.
      Append(g_out, outside ? ";" : " ");
      Append(g_out, " field takes ");
      AppendNumber(g_out, entered);
    }
    Append(g_out, "\n");
  }
}

void Json(const Editor::SettingValues& settings, const char* file_path) {
  Append(g_out, "{\"file\": ");
  AppendJsonString(g_out, file_path);
  Append(g_out, ", \"settings\": {");
  for (uint8_t index = 0; index < Editor::kSettingCount; ++index) {
    const Editor::SettingRow& row = Editor::kSettings[index];
    const int32_t value = settings.values[index];
    ShortText text;
    Editor::ShortKey(index, text);
    // The comma goes before every setting but the first, so none is left after the last, which
    // JSON would not allow.
    Append(g_out, index == 0 ? "\n  " : ",\n  ");
    AppendJsonText(g_out, text);
    Append(g_out, ": {\"label\": ");
    AppendJsonText(g_out, Editor::ToShortText(row.label));
    Append(g_out, ", \"name\": ");
    // text is used again for the name, so the key has to be in the output before this call.
    Editor::SettingName(index, text);
    AppendJsonText(g_out, text);
    Append(g_out, ", \"value\": ");
    AppendNumber(g_out, value);
    Append(g_out, ", \"lower\": ");
    AppendNumber(g_out, row.lower);
    Append(g_out, ", \"upper\": ");
    AppendNumber(g_out, row.upper);
    Append(g_out, ", \"in_limits\": ");
    Append(g_out, value < row.lower || value > row.upper ? "false" : "true");
    Append(g_out, ", \"field\": ");
    AppendNumber(g_out, NumField::EnteredValue(value, row.width));
    Append(g_out, "}");
  }
  Append(g_out, "\n}}\n");
}

// The form's result line, as the form leaves it on the console.
void ReportClosingMessage() {
  Append(g_err, Editor::ClosingMessage);
  Append(g_err, "\n");
}

}  // namespace

// Only tells whether the command line belongs to these commands. It writes nothing and leaves the
// errors to Parse. After "--" the arguments are names, so a directory called "--list" is not taken
// for a command.
bool Asked(int argc, char* const* argv, const CommandLine::Habits& habits) {
  for (int index = 1; index < argc; ++index) {
    if (strcmp(argv[index], "--") == 0) return false;
    const char* inline_value = nullptr;
    if (SpellingOf(argv[index], habits.slash_help, inline_value) != nullptr) return true;
  }
  return false;
}

// True when Run may follow. On false, g_err holds the refusal and the Request may be half filled,
// so it must not be run.
bool Parse(int argc, char* const* argv, const CommandLine::Habits& habits, Request& request) {
  Clear(g_out);
  Clear(g_err);
  request = Request{};
  const bool slash_forms = habits.slash_help;
  bool options_ended = false;
  for (int index = 1; index < argc; ++index) {
    const char* argument = argv[index];
    // Only the first "--" is dropped; a second one is read as the game directory.
    if (!options_ended && strcmp(argument, "--") == 0) {
      options_ended = true;
      continue;
    }
    if (!options_ended && IsOption(argument, slash_forms)) {
      const char* value = nullptr;
      const Spelling* spelling = SpellingOf(argument, slash_forms, value);
      if (spelling == nullptr) {
        Refuse("'", argument, "' does not go with --list, --json, --get and --set", kSuggestion);
        return false;
      }
      if (!Choose(request, spelling->command, argument)) return false;
      if (!spelling->takes_value) continue;
      if (value == nullptr) {
        if (index + 1 == argc) {
          Refuse(argument, spelling->command == Command::kGet ? " needs a KEY" : " needs KEY=VALUE",
                 kSuggestion);
          return false;
        }
        // The next argument is the value whatever it looks like: "--get --list" asks for a key
        // named "--list" and is refused as unknown. The step keeps the loop from reading it again.
        value = argv[++index];
      }
      if (spelling->command == Command::kGet) {
        request.key = value;
      } else if (request.assignment_count == kMaxAssignments) {
        Refuse("too many settings in one run", kSuggestion);
        return false;
      } else {
        request.assignments[request.assignment_count++] = value;
      }
      continue;
    }
    // An empty name is refused below, so a non-empty one here means that a directory was already
    // given.
    if (*request.game_directory != '\0') {
      Refuse("one game directory at most, not also '", argument, "'", kSuggestion);
      return false;
    }
    const CommandLine::Text refusal = CommandLine::GameDirectoryRefusal(argv[index], habits);
    if (refusal.count != 0) {
      for (size_t piece = 0; piece < refusal.count; ++piece) Append(g_err, refusal.pieces[piece]);
      return false;
    }
    // argument is the same pointer as argv[index], so it shows the backslash that
    // GameDirectoryRefusal may have put back in place.
    request.game_directory = argument;
  }
  // Every value is judged before the file is opened: a refused one leaves it untouched.
  if (request.command == Command::kGet) {
    // Only the verdict is kept; Run looks the key up again.
    return FindOrRefuse(request.key, strlen(request.key)) != Editor::kSettingCount;
  }
  for (size_t i = 0; i < request.assignment_count; ++i) {
    uint8_t setting = 0;
    int32_t value = 0;
    if (!ReadAssignment(request.assignments[i], setting, value)) return false;
  }
  return true;
}

// Returns an exit status with the answer in g_out or the failure's line in g_err. When the open
// fails, it returns before anything is loaded or closed.
int Run(const Request& request, const char* file_path) {
  const DataFile::OpenResult opened = Editor::OpenProfile();
  if (opened != DataFile::kOk) {
    ReportClosingMessage();
    return opened == DataFile::kNotFound ? kStatusNotFound : kStatusCannotOpen;
  }
  Editor::SettingValues settings;
  Editor::LoadSettings(settings);
  if (request.command != Command::kSet) {
    switch (request.command) {
      case Command::kList:
        List(settings);
        break;
      case Command::kJson:
        Json(settings, file_path);
        break;
      default: {
        // For --get. Parse has found this key, so its length fits the cast and the index lies
        // within values.
        const uint8_t index = Editor::FindSetting(reinterpret_cast<const uint8_t*>(request.key),
                                                  static_cast<uint8_t>(strlen(request.key)));
        AppendNumber(g_out, settings.values[index]);
        Append(g_out, "\n");
      }
    }
    // The false closes the file without saving, so the three reading commands leave the settings
    // as they were.
    Editor::CloseProfile(false, settings);
    return kStatusDone;
  }
  // As the form saves after the same values were typed into their fields: a setting named
  // twice keeps the last, one never named keeps what was read, as a field never entered.
  for (size_t i = 0; i < request.assignment_count; ++i) {
    uint8_t index = 0;
    int32_t value = 0;
    // Parse accepted these same texts, so this second reading only gets the index and value that
    // the Request does not store. With "mission=1" and then "mission=2", the later one overwrites
    // the earlier.
    if (ReadAssignment(request.assignments[i], index, value)) settings.values[index] = value;
  }
  // Any result but kProfileSaved counts as not saved, so a script can tell by the exit status.
  if (Editor::CloseProfile(true, settings) == Editor::kProfileSaved) return kStatusDone;
  ReportClosingMessage();
  return kStatusNotSaved;
}

// The buffer itself, not a copy: its text lasts until the next Parse clears it.
const Output& StandardOutput() { return g_out; }

const Output& StandardError() { return g_err; }

}  // namespace SettingsCommands
