/*
 * Keeps the last open's name and result, and the save's two refusals, in static variables that
 * nothing here resets: a later Note replaces the one before, while a change by another program
 * stays noted to the end.
 */
#include "platform/shared/command_line/open_record.h"

namespace OpenRecord {
namespace {

bool g_tried = false;
uint16_t g_error = 0;
uint8_t g_path[255];
uint8_t g_path_length = 0;
bool g_changed_by_other = false;
uint16_t g_backup_error = 0;

}  // namespace

void Note(const uint8_t* path, uint8_t length, uint16_t error) {
  g_tried = true;
  g_error = error;
  // Copied, so Path does not depend on the caller's buffer.
  for (uint8_t i = 0; i < length; ++i) g_path[i] = path[i];
  g_path_length = length;
}

bool Tried() { return g_tried; }

uint16_t Error() { return g_error; }

const uint8_t* Path(uint8_t& length) {
  length = g_path_length;
  return g_path;
}

void NoteChangedByOther() { g_changed_by_other = true; }

bool ChangedByOther() { return g_changed_by_other; }

void NoteBackupFailed(uint16_t error) { g_backup_error = error; }

uint16_t BackupError() { return g_backup_error; }

}  // namespace OpenRecord
