// The DOS file and directory services on the page's game directory. Names are matched as DOS
// matches them: without regard to case, "\" or "/" between the parts, "." and "..", and an
// optional "C:" in front (the only drive). Errors are DOS's own numbers.
#include "platform/web/web_files.h"

#include "platform/platform.h"
#include "platform/web/web_host.h"

namespace {

using WebFiles::EntryKind;

constexpr uint16_t kFileNotFound = 2;
constexpr uint16_t kPathNotFound = 3;
constexpr uint16_t kTooManyOpenFiles = 4;
constexpr uint16_t kAccessDenied = 5;
constexpr uint16_t kInvalidHandle = 6;
constexpr uint16_t kInvalidFunction = 1;
constexpr uint16_t kInvalidDrive = 15;
constexpr uint16_t kSeekError = 25;

constexpr uint16_t kAttributeReadOnly = 0x01;
constexpr uint16_t kAttributeArchive = 0x20;

// The one handle the profile gets: the first that DOS hands a program.
constexpr int32_t kProfileHandle = 5;
// FileStamp words 0 and 1 hold the milliseconds, word 3 this mark that FileGetStamp set them,
// so that a stamp never read cannot turn the file's time into 1970.
constexpr uint32_t kStampTaken = 0x4D544D53;

// The entries of the tree, by what they are.
enum Node : uint8_t { kRoot, kUserdata, kProfile, kNoNode };

struct Game {
  EntryKind userdata;
  EntryKind profile;
  uint32_t size;
  double stamp_ms;
  bool writable;
  Node current;
  bool open;
  bool written;
  uint32_t position;
};

Game g_game;
uint8_t g_profile[WebFiles::kProfileCapacity];

struct Name {
  const char* text;
  uint8_t length;
};
constexpr Name kUserdataName = {"USERDATA", 8};
constexpr Name kProfileName = {"USERS.DAT", 9};

uint8_t Upper(uint8_t ch) { return ch >= 'a' && ch <= 'z' ? static_cast<uint8_t>(ch - 32) : ch; }

bool Separator(uint8_t ch) { return ch == '\\' || ch == '/'; }

bool NameIs(const uint8_t* part, uint8_t length, Name name) {
  if (length != name.length) return false;
  for (uint8_t i = 0; i < length; ++i) {
    if (Upper(part[i]) != static_cast<uint8_t>(name.text[i])) return false;
  }
  return true;
}

bool Exists(Node node) {
  switch (node) {
    case kRoot:
      return true;
    case kUserdata:
      return g_game.userdata != WebFiles::kAbsent;
    case kProfile:
      return g_game.userdata == WebFiles::kDirectory && g_game.profile != WebFiles::kAbsent;
    default:
      return false;
  }
}

bool IsDirectory(Node node) {
  if (node == kRoot) return true;
  if (node == kUserdata) return g_game.userdata == WebFiles::kDirectory;
  return node == kProfile && g_game.profile == WebFiles::kDirectory;
}

// The entry `part` names inside directory `parent`, or kNoNode.
Node Child(Node parent, const uint8_t* part, uint8_t length) {
  if (NameIs(part, length, {".", 1})) return parent;
  if (NameIs(part, length, {"..", 2})) {
    if (parent == kUserdata) return kRoot;
    return parent == kProfile ? kUserdata : kNoNode;
  }
  Node child = kNoNode;
  if (parent == kRoot && NameIs(part, length, kUserdataName)) child = kUserdata;
  if (parent == kUserdata && NameIs(part, length, kProfileName)) child = kProfile;
  return child != kNoNode && Exists(child) ? child : kNoNode;
}

// Finds what `path` names; 0 and the node, or the DOS error (2 when only the last part is
// missing, 3 when a directory on the way is).
uint16_t Resolve(const uint8_t* path, uint8_t length, Node& node) {
  uint8_t at = 0;
  if (length >= 2 && path[1] == ':') {
    if (Upper(path[0]) != 'C') return kInvalidDrive;
    at = 2;
  }
  node = g_game.current;
  if (at < length && Separator(path[at])) {
    node = kRoot;
    ++at;
  }
  if (at == length) return length == 0 ? kPathNotFound : 0;
  for (;;) {
    uint8_t end = at;
    while (end < length && !Separator(path[end])) ++end;
    const bool last = end == length;
    if (!IsDirectory(node)) return kPathNotFound;
    const Node next = Child(node, path + at, static_cast<uint8_t>(end - at));
    if (next == kNoNode) return last ? kFileNotFound : kPathNotFound;
    node = next;
    if (last || end + 1 == length) return 0;
    at = static_cast<uint8_t>(end + 1);
  }
}

bool IsProfileHandle(Platform::FileHandle handle) {
  return g_game.open && handle.value == kProfileHandle;
}

}  // namespace

namespace WebFiles {

uint8_t* ProfileBuffer() { return g_profile; }
uint32_t ProfileSize() { return g_game.size; }

void Mount(EntryKind userdata, EntryKind profile, uint32_t size, double stamp_ms, bool writable) {
  g_game = Game{};
  g_game.userdata = userdata;
  g_game.profile = profile;
  g_game.size = size <= kProfileCapacity ? size : kProfileCapacity;
  g_game.stamp_ms = stamp_ms;
  g_game.writable = writable;
  g_game.current = kRoot;
}

}  // namespace WebFiles

namespace Platform {

uint16_t FileOpenReadWrite(const uint8_t* path, uint8_t length, FileHandle& handle) {
  Node node = kNoNode;
  const uint16_t error = Resolve(path, length, node);
  if (error != 0) return error;
  if (node != kProfile || IsDirectory(node) || !g_game.writable) return kAccessDenied;
  if (g_game.open) return kTooManyOpenFiles;
  g_game.open = true;
  g_game.position = 0;
  handle.value = kProfileHandle;
  return 0;
}

uint16_t FileSeek(FileHandle handle, int32_t offset, uint8_t method, int32_t& position) {
  if (!IsProfileHandle(handle)) return kInvalidHandle;
  int64_t base = 0;
  if (method == 1) {
    base = g_game.position;
  } else if (method == 2) {
    base = g_game.size;
  } else if (method != 0) {
    return kInvalidFunction;
  }
  const int64_t target = base + offset;
  if (target < 0 || target > INT32_MAX) return kSeekError;
  g_game.position = static_cast<uint32_t>(target);
  position = static_cast<int32_t>(target);
  return 0;
}

uint16_t FileRead(FileHandle handle, uint8_t* buffer, uint16_t count, uint16_t& done) {
  done = 0;
  if (!IsProfileHandle(handle)) return kInvalidHandle;
  while (done < count && g_game.position < g_game.size) {
    buffer[done++] = g_profile[g_game.position++];
  }
  return 0;
}

// Past the end the file grows, the gap filled with zeros; what does not fit in the page's
// buffer is a full disk: a short count.
uint16_t FileWrite(FileHandle handle, const uint8_t* buffer, uint16_t count, uint16_t& done) {
  done = 0;
  if (!IsProfileHandle(handle)) return kInvalidHandle;
  if (count == 0) return 0;
  for (uint32_t i = g_game.size; i < g_game.position && i < WebFiles::kProfileCapacity; ++i) {
    g_profile[i] = 0;
  }
  while (done < count && g_game.position < WebFiles::kProfileCapacity) {
    g_profile[g_game.position++] = buffer[done++];
    g_game.written = true;
  }
  if (g_game.position > g_game.size) g_game.size = g_game.position;
  return 0;
}

uint16_t FileGetStamp(FileHandle handle, FileStamp& stamp) {
  if (!IsProfileHandle(handle)) return kInvalidHandle;
  const uint64_t milliseconds = static_cast<uint64_t>(g_game.stamp_ms);
  stamp = FileStamp{};
  stamp.words[0] = static_cast<uint32_t>(milliseconds);
  stamp.words[1] = static_cast<uint32_t>(milliseconds >> 32);
  stamp.words[3] = kStampTaken;
  return 0;
}

uint16_t FileSetStamp(FileHandle handle, const FileStamp& stamp) {
  if (!IsProfileHandle(handle)) return kInvalidHandle;
  if (stamp.words[3] != kStampTaken) return kInvalidFunction;
  g_game.stamp_ms = static_cast<double>(uint64_t{stamp.words[1]} << 32 | stamp.words[0]);
  return 0;
}

// A written file goes back to the page at its close; the handle is released either way.
uint16_t FileClose(FileHandle handle) {
  if (!IsProfileHandle(handle)) return kInvalidHandle;
  g_game.open = false;
  if (!g_game.written) return 0;
  return static_cast<uint16_t>(host_write_back(g_profile, g_game.size, g_game.stamp_ms));
}

// The program works on the page's copy of the file, which nothing else can change; whether
// another program changed the file itself since the page read it, the page asks at the close,
// before it writes anything back (host_write_back), and refuses the write-back then.
uint16_t FileCheckUnchanged(FileHandle handle) {
  return IsProfileHandle(handle) ? 0 : kInvalidHandle;
}

void RememberDirectory(DirectoryMark& mark) {
  mark = DirectoryMark{};
  mark.words[0] = g_game.current;
}

uint16_t ReturnToDirectory(const DirectoryMark& mark) {
  const Node node = static_cast<Node>(mark.words[0]);
  if (node >= kNoNode || !Exists(node) || !IsDirectory(node)) return kPathNotFound;
  g_game.current = node;
  return 0;
}

uint16_t ChangeDirectory(const uint8_t* text, uint8_t length) {
  if (length == 0) return 0;
  if (length == 2 && text[1] == ':') return Upper(text[0]) == 'C' ? 0 : kInvalidDrive;
  Node node = kNoNode;
  const uint16_t error = Resolve(text, length, node);
  if (error != 0) return error == kFileNotFound ? kPathNotFound : error;
  if (!IsDirectory(node)) return kPathNotFound;
  g_game.current = node;
  return 0;
}

uint16_t GetFileAttributes(const uint8_t* name, uint8_t length, uint16_t& attributes) {
  Node node = kNoNode;
  const uint16_t error = Resolve(name, length, node);
  if (error != 0) return error;
  if (IsDirectory(node)) {
    attributes = kAttributeDirectory;
  } else {
    attributes = kAttributeArchive;
    if (node != kProfile || !g_game.writable) attributes |= kAttributeReadOnly;
  }
  return 0;
}

}  // namespace Platform
