// The module's exports: what the loader (page/bmedit.js) calls. Each instance of the module
// runs the program once; the page starts a fresh instance for the next file.
#include <stdint.h>

#include "editor/editor.h"
#include "editor/settings_table.h"
#include "platform/shared/pc/cp437.h"
#include "platform/shared/pc/pc_model.h"
#include "platform/shared/pc/web_keys.h"
#include "platform/web/web_files.h"
#include "platform/web/zip_archive.h"

namespace {

// Where asyncify keeps the suspended call chain: two words (the next free byte, the end)
// and then the saved frames.
constexpr uint32_t kAsyncDataBytes = 16384;
struct AsyncData {
  uint32_t next;
  uint32_t end;
  uint8_t frames[kAsyncDataBytes];
};
AsyncData g_async_data;
PcModel::State g_pc;

// The .zip of the profile file, and the name it has in it.
constexpr uint16_t kZipNameCapacity = 255;
uint8_t g_zip_name[kZipNameCapacity];
uint8_t g_zip[WebFiles::kProfileCapacity + 1024];
static_assert(sizeof g_zip >= WebFiles::kProfileCapacity + 2u * (kZipNameCapacity + 9) + 98,
              "room for the archive of the largest profile");

// The bytes a file needs for the program to read every setting: up to the last one's.
constexpr uint32_t RecordBytes() {
  uint32_t bytes = 0;
  for (const Editor::SettingRow& setting : Editor::kSettings) {
    const uint32_t end = static_cast<uint32_t>(setting.offset) + 1;
    if (end > bytes) bytes = end;
  }
  return bytes;
}

uint32_t Address(const void* pointer) {
  return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(pointer));
}

}  // namespace

extern "C" {

// Sets up the PC and the game directory before the run: the PC as it powers on, the game
// directory as WebFiles::Mount takes it.
__attribute__((export_name("bmedit_prepare"))) void bmedit_prepare(uint32_t userdata,
                                                                   uint32_t profile, uint32_t size,
                                                                   double stamp_ms,
                                                                   uint32_t writable) {
  PcModel::Attach(g_pc);
  PcModel::PowerOn();
  WebFiles::Mount(static_cast<WebFiles::EntryKind>(userdata),
                  static_cast<WebFiles::EntryKind>(profile), size, stamp_ms, writable != 0);
}

__attribute__((export_name("bmedit_place_cursor"))) void bmedit_place_cursor(uint32_t row,
                                                                             uint32_t column) {
  PcModel::SetCursorPosition(static_cast<uint8_t>(row), static_cast<uint8_t>(column));
}

// The whole program; it ends in host_end.
__attribute__((export_name("bmedit_run"))) void bmedit_run() { Editor::RunProgram(); }

// The key's BIOS key word, queued for the program; 0 when the PC has none (nothing queued).
__attribute__((export_name("bmedit_key"))) uint32_t bmedit_key(uint32_t kind, uint32_t value,
                                                               uint32_t modifiers) {
  const uint16_t key_word = WebKeys::KeyWordOf(kind, value, modifiers);
  if (key_word != 0) PcModel::PushKeyWord(key_word);
  return key_word;
}

__attribute__((export_name("bmedit_break"))) void bmedit_break() { PcModel::PressBreak(); }

// Whether a key word (or the break) waits to be read.
__attribute__((export_name("bmedit_key_waiting"))) uint32_t bmedit_key_waiting() {
  return PcModel::KeyWaiting() ? 1 : 0;
}

// The 4000 bytes the screen shows, the cursor (row, column, start line, end line from the
// lowest byte) and the border colour.
__attribute__((export_name("bmedit_display"))) uint32_t bmedit_display() {
  return Address(PcModel::VisibleMemory());
}
__attribute__((export_name("bmedit_cursor"))) uint32_t bmedit_cursor() {
  const PcModel::Cursor& cursor = PcModel::CurrentCursor();
  return uint32_t{cursor.row} | uint32_t{cursor.column} << 8 | uint32_t{cursor.start_line} << 16 |
         uint32_t{cursor.end_line} << 24;
}
__attribute__((export_name("bmedit_border"))) uint32_t bmedit_border() { return PcModel::Border(); }

// The Unicode code point of the glyph of code page 437 character `code`.
__attribute__((export_name("bmedit_glyph"))) uint32_t bmedit_glyph(uint32_t code) {
  return Cp437::ToUnicode(static_cast<uint8_t>(code));
}

__attribute__((export_name("bmedit_profile_buffer"))) uint32_t bmedit_profile_buffer() {
  return Address(WebFiles::ProfileBuffer());
}
__attribute__((export_name("bmedit_profile_capacity"))) uint32_t bmedit_profile_capacity() {
  return WebFiles::kProfileCapacity;
}
// The shortest profile file the program reads to the end of its settings.
__attribute__((export_name("bmedit_record_bytes"))) uint32_t bmedit_record_bytes() {
  return RecordBytes();
}

// Where the form shows setting `index` (in the form's order): its row, then its value's
// column and width, from the lowest byte; 0 past the last setting. The page reads the labels
// and values there and gives all eight as text beside the screen.
__attribute__((export_name("bmedit_setting"))) uint32_t bmedit_setting(uint32_t index) {
  if (index >= Editor::kSettingCount) return 0;
  const Editor::SettingRow& setting = Editor::kSettings[index];
  return uint32_t{setting.row} | uint32_t{setting.value_column} << 8 |
         uint32_t{setting.width} << 16;
}
// The limits of setting `index`: its lower one, or with `upper` set its higher one.
__attribute__((export_name("bmedit_setting_limit"))) int32_t bmedit_setting_limit(uint32_t index,
                                                                                  uint32_t upper) {
  if (index >= Editor::kSettingCount) return 0;
  const Editor::SettingRow& setting = Editor::kSettings[index];
  return upper != 0 ? setting.upper : setting.lower;
}

// Where the page puts the name (UTF-8, up to 255 bytes) for bmedit_zip.
__attribute__((export_name("bmedit_zip_name"))) uint32_t bmedit_zip_name() {
  return Address(g_zip_name);
}
__attribute__((export_name("bmedit_zip_archive"))) uint32_t bmedit_zip_archive() {
  return Address(g_zip);
}

// Writes the .zip of the profile file as it is now to bmedit_zip_archive(), under the name's
// first `name_length` bytes, with the date and time given; its length.
__attribute__((export_name("bmedit_zip"))) uint32_t bmedit_zip(uint32_t name_length,
                                                               uint32_t dos_date, uint32_t dos_time,
                                                               uint32_t unix_seconds) {
  const ZipArchive::Entry entry{
      g_zip_name,
      static_cast<uint16_t>(name_length < kZipNameCapacity ? name_length : kZipNameCapacity),
      WebFiles::ProfileBuffer(),
      WebFiles::ProfileSize(),
      static_cast<uint16_t>(dos_date),
      static_cast<uint16_t>(dos_time),
      unix_seconds};
  return ZipArchive::WriteArchive(entry, g_zip);
}

// The CRC-32 of the profile file's first `length` bytes, as the page put them there.
__attribute__((export_name("bmedit_profile_crc32"))) uint32_t bmedit_profile_crc32(
    uint32_t length) {
  const uint32_t taken = length < WebFiles::kProfileCapacity ? length : WebFiles::kProfileCapacity;
  return ZipArchive::Crc32(WebFiles::ProfileBuffer(), taken);
}

// Empties the record of suspended frames for the next unwind; its address.
__attribute__((export_name("bmedit_async_data"))) uint32_t bmedit_async_data() {
  g_async_data.next = Address(g_async_data.frames);
  g_async_data.end = Address(g_async_data.frames + kAsyncDataBytes);
  return Address(&g_async_data);
}

}  // extern "C"
