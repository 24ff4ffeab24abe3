// BMEDIT.COM's command line: BMEDIT [GAME_DIR] and BMEDIT /?, read from the PSP's command
// tail; the game's folder is entered before the run and the drives' folders put back after.
#include "platform/dos/dos_process.h"
#include "platform/dos/real_mode.h"
#include "platform/platform.h"

namespace {

constexpr uint16_t kCommandTail = 0x80;  // PSP:80h, its length; its text from 81h, ending in CR
constexpr uint16_t kStandardOutput = 1;
constexpr uint16_t kStandardError = 2;
constexpr uint8_t kStatusShown = 0;
constexpr uint8_t kStatusUsage = 2;
constexpr uint16_t kInvalidDrive = 15;

constexpr char kHelp[] =
    "Usage: BMEDIT [GAME_DIR]\r\n"
    "       BMEDIT /?\r\n"
    "\r\n"
    "Edits the save file of Blastmoor, USERDATA\\USERS.DAT, in a full-screen form.\r\n"
    "GAME_DIR is the game's folder, the one that holds USERDATA, as DOS names it,\r\n"
    "with its drive (BMEDIT C:\\BLASTM~1), or that USERDATA or its USERS.DAT;\r\n"
    "without it, the current folder.\r\n"
    "\r\n"
    "Keys: Up previous setting; Down, Tab, Enter next setting; Esc save and quit;\r\n"
    "Ctrl-C quit without saving; Ctrl-Break stop at once, save nothing.\r\n"
    "Exit status: 0 after a run (also when no save file was found), 2 for a bad\r\n"
    "command line, 255 after the break, the error number of a failed file\r\n"
    "operation after \"Runtime error\".\r\n";

// The folders to put back at the end: the current drive's, and the game's drive's when it
// is another one (DOS keeps a current folder for every drive).
bool g_entered = false;
Platform::DirectoryMark g_start;
Platform::DirectoryMark g_game_drive;

char g_argument[128];

uint16_t ProgramSegment() {
  uint16_t segment;
  asm("movw %%cs, %w0" : "=r"(segment));
  return segment;
}

void Write(uint16_t handle, const char* text) {
  uint16_t length = 0;
  while (text[length] != '\0') ++length;
  RealMode::Registers registers;
  registers.ax = 0x4000;
  registers.bx = handle;
  registers.cx = length;
  registers.dx = RealMode::Offset(text);
  RealMode::Interrupt<0x21>(registers);
}

// "BMEDIT: " `first` `second` "; try BMEDIT /?" on standard error, which DOS never
// redirects, and the end with status 2.
[[noreturn]] void Refuse(const char* first, const char* second) {
  Write(kStandardError, "BMEDIT: ");
  Write(kStandardError, first);
  Write(kStandardError, second);
  Write(kStandardError, "; try BMEDIT /?\r\n");
  Platform::EndProgram(kStatusUsage);
}

bool IsBlank(char character) { return character == ' ' || character == '\t'; }

// Where the argument's first `count` characters end in the name `name` (upper case), in any
// letter case, as a whole name: at the start, after a backslash or after a drive; else -1.
int LastNameAt(uint8_t count, const char* name) {
  uint8_t length = 0;
  while (name[length] != '\0') ++length;
  if (count < length) return -1;
  const uint8_t start = static_cast<uint8_t>(count - length);
  const bool whole =
      start == 0 || g_argument[start - 1] == '\\' || (start == 2 && g_argument[1] == ':');
  if (!whole) return -1;
  for (uint8_t i = 0; i < length; ++i) {
    const char character = g_argument[start + i];
    const char upper =
        character >= 'a' && character <= 'z' ? static_cast<char>(character - 32) : character;
    if (upper != name[i]) return -1;
  }
  return start;
}

// The argument cut before the name at `start`, with the backslash before it but a root's:
// "C:\BLAST\USERDATA" becomes "C:\BLAST", "C:\USERDATA" "C:\", "USERDATA" "."; `root` is
// where a root's backslash stands (0, or 2 after a drive).
uint8_t CutBefore(uint8_t start, uint8_t root) {
  uint8_t cut = start;
  if (cut >= root + 2 && g_argument[cut - 1] == '\\') --cut;
  if (cut == 0) g_argument[cut++] = '.';
  g_argument[cut] = '\0';
  return cut;
}

// The current folder of drive `letter` (A to Z, a to z) in the mark's form, "X:\" and its
// path (function 47h); false for a drive DOS does not have.
bool RememberDriveFolder(char letter, Platform::DirectoryMark& mark) {
  char* text = reinterpret_cast<char*>(mark.words);
  const uint8_t drive = static_cast<uint8_t>((letter | 0x20) - 'a');
  text[0] = static_cast<char>('A' + drive);
  text[1] = ':';
  text[2] = '\\';
  RealMode::Registers registers;
  registers.ax = 0x4700;
  registers.dx = static_cast<uint16_t>(drive + 1);
  registers.si = RealMode::Offset(text + 3);
  return !RealMode::Interrupt<0x21>(registers);
}

}  // namespace

namespace DosCommandLine {

void Answer() {
  uint8_t tail[128] = {};
  RealMode::CopyFromFar(ProgramSegment(), kCommandTail, tail, sizeof tail);
  const uint8_t length = tail[0] < 126 ? tail[0] : 126;
  uint8_t at = 1;
  const uint8_t end = static_cast<uint8_t>(1 + length);
  while (at < end && IsBlank(static_cast<char>(tail[at]))) ++at;
  uint8_t count = 0;
  while (at < end && tail[at] != '\r' && !IsBlank(static_cast<char>(tail[at]))) {
    g_argument[count++] = static_cast<char>(tail[at++]);
  }
  g_argument[count] = '\0';
  while (at < end && IsBlank(static_cast<char>(tail[at]))) ++at;
  if (count == 0) return;
  if (at < end && tail[at] != '\r') Refuse("one game folder at most: a DOS name has no blanks", "");
  if (g_argument[0] == '/' || g_argument[0] == '-') {
    if (g_argument[1] == '?' && g_argument[2] == '\0') {
      Write(kStandardOutput, kHelp);
      Platform::EndProgram(kStatusShown);
    }
    Refuse("unknown option ", g_argument);
  }
  // "C:\GAMES\" as "C:\GAMES", which DOS's directory change refuses; a root stays a root.
  const bool drive = count >= 2 && g_argument[1] == ':';
  const uint8_t root = drive ? 3 : 1;
  while (count > root && g_argument[count - 1] == '\\') g_argument[--count] = '\0';
  // The save file, or its USERDATA folder, names the game's folder above them.
  const int save_file = LastNameAt(count, "USERS.DAT");
  const int save_folder =
      LastNameAt(save_file > 0 ? static_cast<uint8_t>(save_file - 1) : count, "USERDATA");
  if (save_folder >= 0) count = CutBefore(static_cast<uint8_t>(save_folder), root - 1);
  Platform::RememberDirectory(g_start);
  if (drive && !RememberDriveFolder(g_argument[0], g_game_drive)) {
    Refuse(g_argument, ": no such drive");
  }
  g_entered = true;
  const uint16_t error =
      Platform::ChangeDirectory(reinterpret_cast<const uint8_t*>(g_argument), count);
  if (error == 0) return;
  uint16_t attributes = 0;
  const bool file = error != kInvalidDrive &&
                    Platform::GetFileAttributes(reinterpret_cast<const uint8_t*>(g_argument), count,
                                                attributes) == 0 &&
                    (attributes & Platform::kAttributeDirectory) == 0;
  if (file) Refuse(g_argument, " is a file: name the game's folder, the one that holds USERDATA");
  Refuse(g_argument, error == kInvalidDrive ? ": no such drive" : ": no such folder");
}

void PutBackFolders() {
  if (!g_entered) return;
  g_entered = false;
  if (reinterpret_cast<const char*>(g_game_drive.words)[0] != '\0') {
    Platform::ReturnToDirectory(g_game_drive);
  }
  Platform::ReturnToDirectory(g_start);
}

}  // namespace DosCommandLine
